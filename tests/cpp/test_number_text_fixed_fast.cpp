// The fixed forms against std::to_chars' own fixed conversion (with the sign kept for values
// that round to zero), over a large table: every magnitude from subnormals to past the short
// route's 1e12 limit, exact halfway cases of four and six decimals, and the doubles next to
// every rounding boundary. Bytes must be identical.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/json/number_text.hpp"

namespace corvalith::json {
namespace {

std::string reference(double x, int decimals) {
    char buffer[400];
    char* start = buffer + 1;
    char* end = std::to_chars(start, buffer + sizeof buffer, x, std::chars_format::fixed, decimals).ptr;
    if (std::signbit(x) && *start != '-') *--start = '-';
    return std::string(start, end);
}

std::vector<double> table() {
    std::vector<double> values = {0.0, -0.0, 1e12, -1e12, std::nextafter(1e12, 0.0), 5e-7, 5e-5, 4.5e-7,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(), 9007199254740993.0, 0.9999995, 0.99995};
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> exponent(-12.0, 14.0);
    for (int i = 0; i < 200000; ++i) {
        const double x = std::pow(10.0, exponent(random));
        values.push_back(i % 2 == 0 ? x : -x);
    }
    // Halfway cases: odd multiples of 2^-k for small k are exact in binary and fall on a half
    // of the last decimal place for k up to 7 (six decimals) or 5 (four decimals).
    for (int k = 1; k <= 9; ++k) {
        for (std::int64_t odd = 1; odd < 4000; odd += 2) values.push_back(std::ldexp(static_cast<double>(odd), -k));
        values.push_back(std::ldexp(1e9 + 1.0, -k));
    }
    // Neighbours of rounding boundaries n + 1/2 units, n / 10^6 and n / 10^4.
    std::uniform_int_distribution<std::int64_t> units(0, 2000000000000);
    for (int i = 0; i < 30000; ++i) {
        const auto n = static_cast<double>(units(random));
        for (const double boundary : {(n + 0.5) / 1e6, (n + 0.5) / 1e4, n / 1e6}) {
            values.push_back(boundary);
            values.push_back(std::nextafter(boundary, 0.0));
            values.push_back(std::nextafter(boundary, 1e300));
            values.push_back(-boundary);
        }
    }
    return values;
}

TEST(FixedForms, MatchToCharsOverALargeTable) {
    std::size_t mismatches = 0;
    for (const double x : table()) {
        const std::string six = fixed6(x), four = fixed4(x);
        std::string appended = "prefix";
        append_fixed6(appended, x);
        if (six != reference(x, 6) || four != reference(x, 4) || appended != "prefix" + six) {
            if (++mismatches <= 10) {
                ADD_FAILURE() << std::hexfloat << x << ": " << six << " / " << reference(x, 6) << ", " << four
                              << " / " << reference(x, 4);
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace corvalith::json
