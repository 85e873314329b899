// Per-code-point case data behind to_lower, looked up in the tables generated from CPython's
// str.lower() (lowercase_table.inc, made by tools/gen_lowercase.py).
#pragma once

#include <array>
#include <cstdint>

namespace corvalith::text {

// The lower-case form of one code point without context: one code point for almost all, up to
// three for the few with a one-to-many mapping (U+0130 becomes "i" + U+0307).
struct LowerForm {
    std::array<char32_t, 3> code_points;
    std::uint8_t count;
};

LowerForm lower_form(char32_t cp);

// The two properties of the final-sigma rule. is_sigma_cased is only meaningful for code points
// that are not case-ignorable: the rule skips case-ignorable ones whatever else they are.
bool is_case_ignorable(char32_t cp);
bool is_sigma_cased(char32_t cp);

}  // namespace corvalith::text
