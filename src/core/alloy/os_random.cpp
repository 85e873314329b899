// Linux's getrandom as the alloy search's unseeded random source.
#include "core/alloy/os_random.hpp"

#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

#include "core/common/fault.hpp"

#if defined(__linux__)
#include <sys/random.h>
#else
#error "os_random_words needs this platform's cryptographic random source"
#endif

namespace corvalith::alloy {
namespace {

std::uint64_t little_endian_word(const unsigned char* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
    return word;
}

}  // namespace

GeneratorWords os_random_words() {
    unsigned char bytes[32];
    std::size_t filled = 0;
    // A signal can interrupt the call, and in principle it may return fewer bytes than asked for.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            CORVALITH_FAULT("alloy::os_random_words: operating system random source failed: " +
                            std::generic_category().message(error));
        }
        filled += static_cast<std::size_t>(got);
    }
    GeneratorWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = little_endian_word(bytes + 8 * i);
    return words;
}

}  // namespace corvalith::alloy
