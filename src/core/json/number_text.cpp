// Number text forms on std::to_chars.
#include "core/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

std::string fixed(double x, int decimals) {
    if (!std::isfinite(x)) return shortest_plain(x);
    std::string text = chars(x, std::chars_format::fixed, decimals);
    // to_chars drops the sign of a value that rounds to zero only when it is +0; a negative
    // value rounding to zero keeps its "-", and so does -0.0, as the format asks.
    if (std::signbit(x) && text[0] != '-') text.insert(text.begin(), '-');
    return text;
}

}  // namespace

std::string fixed6(double x) { return fixed(x, 6); }

std::string fixed4(double x) { return fixed(x, 4); }

std::string shortest_plain(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return chars(x, std::chars_format::fixed);
}

std::string json_float(double x) {
    // Shortest digits in scientific form: "d[.ddd]e[+-]XX".
    std::string sci = chars(x, std::chars_format::scientific);
    const auto e_pos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e_pos + 1);
    if (exponent >= -5 && exponent <= 15) {
        std::string plain = chars(x, std::chars_format::fixed);
        if (plain.find('.') == std::string::npos) plain += ".0";
        return plain;
    }
    std::string text = sci.substr(0, e_pos);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
    return text;
}

}  // namespace corvalith::json
