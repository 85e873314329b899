# corvalith_add_test(<name> <source>...): a GoogleTest binary of the engine, built with the
# project's warnings, able to find the shared test data, and registered with CTest as one test:
# one process per binary, since starting one per case under the sanitizers costs minutes.
find_package(GTest REQUIRED)

function(corvalith_add_test name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${CORVALITH_WARNINGS})
  target_compile_definitions(${name} PRIVATE CORVALITH_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/cpp)
  target_link_libraries(${name} PRIVATE corvalith_core GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()
