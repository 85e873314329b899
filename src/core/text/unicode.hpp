// UTF-8 text helpers: full Unicode lower-casing (as Python's str.lower()), trimming of Unicode
// white space, and validation.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::text {

// Full lower-casing of valid UTF-8, the same result as Python's str.lower() (one code point may
// become several, and a capital sigma becomes final sigma at the end of a word).
std::string to_lower(std::string_view utf8);

// The text without leading and trailing Unicode White_Space characters.
std::string_view trim(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

}  // namespace corvalith::text
