// The engine's outcome type and the fault that names where it was raised.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/common/fault.hpp"
#include "core/common/result.hpp"
#include "test_support.hpp"

namespace corvalith {
namespace {

TEST(Result, ReadingTheWrongSideIsAnInternalFaultWithTheFailuresMessage) {
    Result<std::vector<int>> failed = invalid_input("grid too large: 9 x 9 x 9");
    EXPECT_FAULT(failed.value(), "value of a failed result: grid too large: 9 x 9 x 9");
    EXPECT_FAULT(*failed, "value of a failed result: grid too large: 9 x 9 x 9");
    EXPECT_FAULT(failed->size(), "value of a failed result: grid too large: 9 x 9 x 9");
    EXPECT_FAULT(std::move(failed).value(), "value of a failed result: grid too large: 9 x 9 x 9");

    Result<int> done = 3;
    EXPECT_EQ(done.value(), 3);
    EXPECT_FAULT(done.failure(), "failure of a successful result");
    EXPECT_FAULT(std::move(done).failure(), "failure of a successful result");
}

TEST(Result, AFaultNamesItsSourceBelowSrc) {
    try {
        (void)Result<int>(not_found("x")).value();
        FAIL() << "expected an internal fault";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(std::string_view(fault.file()), "core/common/result.hpp");
        EXPECT_GT(fault.line(), 0);
    }
}

// path_below_src runs only at compile time, as it does on __FILE__.
constexpr const char* ABSOLUTE = path_below_src("/home/ci/src/corvalith/src/core/get/save.cpp");
constexpr const char* WINDOWS = path_below_src("C:\\build\\corvalith\\src\\pyfacade\\binder.cpp");
constexpr const char* RELATIVE = path_below_src("src/core/json/reader.cpp");
constexpr const char* LOOKALIKE = path_below_src("/home/resrc/core/x.cpp");
constexpr const char* NO_SRC = path_below_src("core/x.cpp");

TEST(PathBelowSrc, KeepsWhatFollowsTheLastSrcFolder) {
    EXPECT_STREQ(ABSOLUTE, "core/get/save.cpp");
    EXPECT_STREQ(WINDOWS, "pyfacade\\binder.cpp");
    EXPECT_STREQ(RELATIVE, "core/json/reader.cpp");
    EXPECT_STREQ(LOOKALIKE, "/home/resrc/core/x.cpp");
    EXPECT_STREQ(NO_SRC, "core/x.cpp");
}

}  // namespace
}  // namespace corvalith
