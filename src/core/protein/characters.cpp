// UTF-8 character boundaries for residue codes.
#include "core/protein/characters.hpp"

#include <cstddef>

#include "core/text/utf8.hpp"

namespace corvalith::protein {
namespace {

// Byte length of the well-formed character starting the text, or 1 when there is none.
std::size_t character_length(std::string_view text) { return text::decode_utf8(text, 0).length; }

}  // namespace

std::vector<std::string_view> split_characters(std::string_view text) {
    std::vector<std::string_view> characters;
    characters.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = character_length(text);
        characters.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

std::string_view first_character(std::string_view text) {
    if (text.empty()) return text;
    return text.substr(0, character_length(text));
}

}  // namespace corvalith::protein
