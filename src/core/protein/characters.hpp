// Splitting UTF-8 text into its characters, so one residue code is one character whatever its
// byte length.
#pragma once

#include <string_view>
#include <vector>

namespace corvalith::protein {

// The characters of `text` in order, each as its bytes. A byte that does not start a complete,
// well-formed sequence counts as a character of its own, so every byte lands in exactly one.
std::vector<std::string_view> split_characters(std::string_view text);

// The first character of `text` (empty for empty text), by the same rule.
std::string_view first_character(std::string_view text);

}  // namespace corvalith::protein
