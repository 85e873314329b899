// Number text forms on std::to_chars. The fixed forms come straight from to_chars with a
// precision (correctly rounded); the shortest forms take to_chars' shortest round-trip digits in
// scientific notation and lay them out here, because to_chars' own fixed notation writes the
// exact value of large integers (1e23 as 99999999999999991611392) rather than those digits.
#include "core/json/number_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The fixed digits of |x| < 1e12 with four or six decimals, straight from the bits: |x| is
// m * 2^-s exactly, so |x| * 10^d = P * 2^-s with P = m * 10^d below 2^73, held in two words.
// The quotient is rounded half to even on the exact remainder, as to_chars rounds, so the text
// is the same; only the cost differs (a few integer operations instead of a general conversion).
// Returns false, writing nothing, for values outside that range. The decimals are a template
// argument so that every division is by a constant.
template <int DECIMALS>
bool append_fixed_small(std::string& out, double x) {
    if (!(std::fabs(x) < 1e12)) return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int s = biased == 0 ? 1074 : 1075 - biased;  // |x| = m * 2^-s; s >= 13 below 1e12
    constexpr std::uint64_t scale = DECIMALS == 6 ? 1000000 : 10000;
    static_assert(DECIMALS == 6 || DECIMALS == 4);
    std::uint64_t n = 0;
    if (s < 74) {  // otherwise P < 2^73 <= 2^(s-1): below half a unit, so n = 0
        const std::uint64_t high_part = (m >> 32) * scale;  // < 2^41
        const std::uint64_t low_part = (m & 0xFFFFFFFF) * scale;  // < 2^52
        const std::uint64_t lo = (high_part << 32) + low_part;
        const std::uint64_t hi = (high_part >> 32) + (lo < low_part ? 1 : 0);
        const auto bit = [&](int k) { return ((k < 64 ? lo >> k : hi >> (k - 64)) & 1) != 0; };
        const auto any_below = [&](int k) {  // any of bits 0 .. k-1 set
            if (k <= 64) return k == 64 ? lo != 0 : (lo & ((std::uint64_t{1} << k) - 1)) != 0;
            return lo != 0 || (hi & ((std::uint64_t{1} << (k - 64)) - 1)) != 0;
        };
        n = s < 64 ? (lo >> s) | (hi << (64 - s)) : hi >> (s - 64);
        if (bit(s - 1) && (any_below(s - 1) || (n & 1) != 0)) ++n;
    }
    char buffer[40];
    char* end = buffer;
    if (std::signbit(x)) *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, n / scale).ptr;
    *end++ = '.';
    std::uint64_t digits = n % scale;
    for (int i = DECIMALS; i > 0; --i) {
        end[i - 1] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    out.append(buffer, end + DECIMALS);
    return true;
}

void append_fixed(std::string& out, double x, int decimals) {
    if (!std::isfinite(x)) {
        out += shortest_plain(x);
        return;
    }
    if (decimals == 6 ? append_fixed_small<6>(out, x) : decimals == 4 && append_fixed_small<4>(out, x)) return;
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
