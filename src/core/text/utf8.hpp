// UTF-8 units: strict decoding of one character and encoding of one code point. Everything that
// reads or writes UTF-8 by hand goes through these two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::text {

// One decoded unit: a code point and its byte length, or a byte that starts no well-formed
// character (length 1, `code_point` the byte itself).
struct Utf8Unit {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

// Decodes the unit at `pos` (< text.size()) strictly: no overlong forms, no surrogates, nothing
// above U+10FFFF, no truncated sequence.
Utf8Unit decode_utf8(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace corvalith::text
