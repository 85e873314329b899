// The alloy search's unseeded random source: the operating system's random bytes as words.
#include "core/alloy/os_random.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <system_error>

#include "core/common/fault.hpp"
#include "core/common/platform.hpp"

namespace corvalith::alloy {
namespace {

// Byte 7 is shifted in first and ends in the top eight bits, byte 0 in the bottom ones, so bytes
// 01 00 00 00 00 00 00 00 give the word 1 whatever the host's byte order.
std::uint64_t little_endian_word(const unsigned char* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
    return word;
}

}  // namespace

GeneratorWords os_random_words() {
    std::array<unsigned char, 32> bytes{};
    if (const std::error_code error = platform::fill_random(bytes)) {
        CORVALITH_FAULT("alloy::os_random_words: operating system random source failed: " + error.message());
    }
    GeneratorWords words{};
    // Word i takes bytes 8i to 8i+7, so the four words use all 32 bytes.
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = little_endian_word(bytes.data() + 8 * i);
    return words;
}

}  // namespace corvalith::alloy
