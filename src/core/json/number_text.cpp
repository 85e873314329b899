// Number text forms on std::to_chars. The fixed forms come straight from to_chars with a
// precision (correctly rounded); the shortest forms take to_chars' shortest round-trip digits in
// scientific notation and lay them out here, because to_chars' own fixed notation writes the
// exact value of large integers (1e23 as 99999999999999991611392) rather than those digits.
#include "core/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "core/common/fault.hpp"

namespace corvalith::json {

namespace {

// Large enough for any double in fixed notation (up to 309 integer digits) plus decimals.
constexpr std::size_t BUFFER = 400;

template <class... Format>
std::string chars(double x, Format... format) {
    char buffer[BUFFER];
    auto [end, error] = std::to_chars(buffer, buffer + BUFFER, x, format...);
    if (error != std::errc()) CORVALITH_FAULT("number_text: buffer too small for a double");
    return std::string(buffer, end);
}

void append_fixed(std::string& out, double x, int decimals) {
    if (!std::isfinite(x)) {
        out += shortest_plain(x);
        return;
    }
    char buffer[BUFFER];
    char* start = buffer + 1;  // room for a sign to_chars leaves out
    auto [end, error] = std::to_chars(start, buffer + BUFFER, x, std::chars_format::fixed, decimals);
    if (error != std::errc()) CORVALITH_FAULT("number_text: buffer too small for a double");
    // A negative value keeps its "-" even when it rounds to zero, and so does -0.0.
    if (std::signbit(x) && *start != '-') *--start = '-';
    out.append(start, end);
}

std::string fixed(double x, int decimals) {
    std::string text;
    append_fixed(text, x, decimals);
    return text;
}

// The shortest round-trip digits of a finite double: d.ddd x 10^exponent.
struct Shortest {
    bool negative;
    std::string digits;  // significant digits, no point, no sign
    int exponent;        // decimal exponent of the first digit
};

Shortest shortest(double x) {
    const std::string sci = chars(x, std::chars_format::scientific);  // "-d.ddde+XX"
    const std::size_t e_pos = sci.find('e');
    Shortest result{std::signbit(x), {}, std::atoi(sci.c_str() + e_pos + 1)};
    for (std::size_t i = result.negative ? 1 : 0; i < e_pos; ++i) {
        if (sci[i] != '.') result.digits += sci[i];
    }
    return result;
}

// The digits without exponent: zeros pad the integer part or lead the fraction as needed.
// Integral values have no point.
std::string plain(const Shortest& s) {
    std::string text = s.negative ? "-" : "";
    const int count = static_cast<int>(s.digits.size());
    if (s.exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-s.exponent - 1), '0');
        text += s.digits;
    } else if (s.exponent + 1 >= count) {
        text += s.digits;
        text.append(static_cast<std::size_t>(s.exponent + 1 - count), '0');
    } else {
        const auto split = static_cast<std::size_t>(s.exponent + 1);
        text.append(s.digits, 0, split);
        text += '.';
        text.append(s.digits, split);
    }
    return text;
}

}  // namespace

std::string fixed6(double x) { return fixed(x, 6); }

void append_fixed6(std::string& out, double x) { append_fixed(out, x, 6); }

std::string fixed4(double x) { return fixed(x, 4); }

std::string shortest_plain(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return plain(shortest(x));
}

std::string json_float(double x) {
    const Shortest s = shortest(x);
    if (s.exponent >= -5 && s.exponent <= 15) {
        std::string text = plain(s);
        if (text.find('.') == std::string::npos) text += ".0";
        return text;
    }
    std::string text = s.negative ? "-" : "";
    text += s.digits[0];
    if (s.digits.size() > 1) {
        text += '.';
        text.append(s.digits, 1);
    }
    text += s.exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(s.exponent));
    return text;
}

}  // namespace corvalith::json
