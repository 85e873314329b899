// Tables for the number text forms: hand-picked edge cases, then doubles whose expected texts
// CPython produced (number_text_cases.inc).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "core/json/number_text.hpp"

namespace corvalith::json {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

struct Case {
    double value;
    std::string text;
};

// Each row pairs the double passed in with the exact bytes the form must return for it.
class Fixed6 : public ::testing::TestWithParam<Case> {};
TEST_P(Fixed6, Text) { EXPECT_EQ(fixed6(GetParam().value), GetParam().text); }
// fixed6 rounds exact ties to the even digit: 0.0078125 becomes 0.007812, while 0.0234375 rounds
// up to 0.023438. A negative value that rounds to zero keeps its sign, so -2.5e-7 gives -0.000000.
// The largest double prints all 309 integer digits of its exact binary value.
INSTANTIATE_TEST_SUITE_P(Table, Fixed6,
                         ::testing::Values(Case{1000, "1000.000000"}, Case{1, "1.000000"}, Case{0.1, "0.100000"},
                                           Case{2.5e-7, "0.000000"}, Case{7874.25, "7874.250000"},
                                           Case{0.0, "0.000000"}, Case{-0.0, "-0.000000"},
                                           Case{-2.5e-7, "-0.000000"}, Case{-7850, "-7850.000000"},
                                           // Exact ties: 1/128 = 0.0078125 and 3/128 = 0.0234375.
                                           Case{0.0078125, "0.007812"}, Case{0.0234375, "0.023438"},
                                           Case{-0.0078125, "-0.007812"}, Case{0.0000005, "0.000000"},
                                           Case{0.0000015, "0.000002"}, Case{1e20, "100000000000000000000.000000"},
                                           Case{1.7976931348623157e308,
                                                "179769313486231570814527423731704356798070567525844996598917476803157"
                                                "260780028538760589558632766878171540458953514382464234321326889464182"
                                                "768467546703537516986049910576551282076245490090389328944075868508455"
                                                "133942304583236903222948165808559332123348274797826204144723168738177"
                                                "180919299881250404026184124858368.000000"},
                                           Case{INF, "inf"}, Case{-INF, "-inf"}, Case{NAN_, "NaN"}));

// append_fixed6 writes onto the end of the string it is given and keeps what is already there. Two
// calls in a row leave both texts after the prefix.
TEST(AppendFixed6, AppendsTheSameText) {
    std::string text = "v=";
    append_fixed6(text, -2.5e-7);
    append_fixed6(text, INF);
    EXPECT_EQ(text, "v=-0.000000inf");
}

// Four decimals follow the same tie rule: 0.03125 is exactly halfway and drops to the even 2,
// while 0.09375 rises to the even 8.
class Fixed4 : public ::testing::TestWithParam<Case> {};
TEST_P(Fixed4, Text) { EXPECT_EQ(fixed4(GetParam().value), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Table, Fixed4,
                         ::testing::Values(Case{0.5, "0.5000"}, Case{1, "1.0000"}, Case{-0.0, "-0.0000"},
                                           Case{0.03125, "0.0312"}, Case{0.09375, "0.0938"},
                                           Case{-0.00001, "-0.0000"}, Case{0.123456, "0.1235"}));

// shortest_plain writes the shortest digits that read back as the same double, with no exponent.
// 1e23 is not exactly a double, yet it gives 1 and 23 zeros, because the shortest digits are
// padded rather than the exact binary value. 0.1 + 0.2 needs 17 significant digits. 5e-324 puts a
// single 5 at the 324th decimal place.
class ShortestPlain : public ::testing::TestWithParam<Case> {};
TEST_P(ShortestPlain, Text) { EXPECT_EQ(shortest_plain(GetParam().value), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Table, ShortestPlain,
                         ::testing::Values(Case{0, "0"}, Case{-0.0, "-0"}, Case{2, "2"}, Case{-1, "-1"},
                                           Case{0.001, "0.001"}, Case{-0.05, "-0.05"}, Case{1e-7, "0.0000001"},
                                           Case{1e20, "100000000000000000000"}, Case{0.1 + 0.2, "0.30000000000000004"}, Case{1e23, "100000000000000000000000"},
                                           Case{123.456, "123.456"}, Case{1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
                                           Case{5e-324,
                                                "0.0000000000000000000000000000000000000000000000000000000000000000000"
                                                "000000000000000000000000000000000000000000000000000000000000000000000"
                                                "000000000000000000000000000000000000000000000000000000000000000000000"
                                                "000000000000000000000000000000000000000000000000000000000000000000000"
                                                "00000000000000000000000000000000000000000000000005"},
                                           Case{NAN_, "NaN"}, Case{INF, "inf"}, Case{-INF, "-inf"}));

// json_float chooses a notation by magnitude. 1e-6 and smaller use an exponent with no padded
// digits, as in 1e-6 and 2.5e-7. From 1e16 up it uses e+, as in 1e+16. Between those, plain digits
// keep a .0 when the value is whole: 1e15 gives 1000000000000000.0 and 9999999999999998.0 stays
// plain.
class JsonFloat : public ::testing::TestWithParam<Case> {};
TEST_P(JsonFloat, Text) { EXPECT_EQ(json_float(GetParam().value), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Table, JsonFloat,
                         ::testing::Values(Case{0, "0.0"}, Case{-0.0, "-0.0"}, Case{1, "1.0"}, Case{100, "100.0"},
                                           Case{0.005, "0.005"}, Case{0.00001, "0.00001"}, Case{1e-6, "1e-6"},
                                           Case{2.5e-7, "2.5e-7"}, Case{1e16, "1e+16"},
                                           Case{1e15, "1000000000000000.0"}, Case{123456789012345680.0, "1.2345678901234568e+17"},
                                           Case{1.7976931348623157e308, "1.7976931348623157e+308"},
                                           Case{5e-324, "5e-324"}, Case{-1.5e-300, "-1.5e-300"},
                                           Case{0.01, "0.01"}, Case{-2.5e-7, "-2.5e-7"},
                                           Case{0.000012345, "0.000012345"}, Case{9999999999999998.0, "9999999999999998.0"},
                                           Case{999999999999999.9, "999999999999999.9"}));

// Doubles with the texts CPython gives for them: format(x, '.6f'), format(x, '.4f'), and the digits
// of repr(x) written without exponent and in the JSON float form.
struct PythonCase {
    // The double is named by its raw bits, so the table itself goes through no decimal-to-binary
    // rounding.
    std::uint64_t bits;
    const char* fixed6;
    const char* fixed4;
    const char* shortest_plain;
    const char* json_float;
};

// Every included row must be an initialiser in the field order of PythonCase: the bits, then the
// four expected texts.
constexpr PythonCase PYTHON_CASES[] = {
#include "number_text_cases.inc"
};

// All four forms are checked for each row, so one row reports every form that disagrees with it.
TEST(NumberTextAgainstPython, EveryForm) {
    for (const PythonCase& c : PYTHON_CASES) {
        // bit_cast turns the 64 bits into a double unchanged, so -0.0 and subnormals reach the
        // forms exactly.
        const double x = std::bit_cast<double>(c.bits);
        // Failures are labelled with the row's JSON float text, which identifies the double
        // without printing its bits.
        SCOPED_TRACE(c.json_float);
        EXPECT_EQ(fixed6(x), c.fixed6);
        EXPECT_EQ(fixed4(x), c.fixed4);
        EXPECT_EQ(shortest_plain(x), c.shortest_plain);
        EXPECT_EQ(json_float(x), c.json_float);
    }
}

}  // namespace
}  // namespace corvalith::json
