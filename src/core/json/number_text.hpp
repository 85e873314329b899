// Every number form that reaches a file or a user. All are locale-independent and built on
// std::to_chars: shortest round-trip digits, or correctly rounded fixed digits.
#pragma once

#include <string>

namespace corvalith::json {

// Exactly six digits after the point, correctly rounded (ties to even), "-" for negatives
// including negative zero, no exponent: 1000 -> "1000.000000", -0.0 -> "-0.000000".
std::string fixed6(double x);

// Appends fixed6(x) to `out`; for writers of long number columns.
void append_fixed6(std::string& out, double x);

// As fixed6 with four digits after the point.
std::string fixed4(double x);

// Shortest round-trip digits, never an exponent; integral values carry no point:
// 1e-7 -> "0.0000001", 1e20 -> "100000000000000000000", -0.0 -> "-0", NaN -> "NaN", inf -> "inf".
std::string shortest_plain(double x);

// The JSON float form: plain decimal with a point for decimal exponents -5..15 ("0.0", "0.00001",
// "1000000000000000.0"), otherwise scientific with a signed exponent ("1e-6", "2.5e-7", "1e+16").
// Only for finite values; callers write non-finite ones as null.
std::string json_float(double x);

}  // namespace corvalith::json
