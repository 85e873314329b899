// Platform services: each operating system's random source, and UTF-8 paths.
#include "core/common/platform.hpp"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#define NOMINMAX
#include <windows.h>
#include <bcrypt.h>
#elif defined(__linux__)
#include <sys/random.h>
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || \
    defined(__DragonFly__)
#include <stdlib.h>
#else
#error "fill_random needs this platform's cryptographic random source"
#endif

namespace corvalith::platform {

std::error_code fill_random(std::span<unsigned char> bytes) {
#if defined(_WIN32)
    // Asked for in pieces that fit the ULONG the call takes.
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 1UL << 30);
        const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(piece),
                                                BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) return std::error_code(static_cast<int>(status), std::system_category());
        bytes = bytes.subspan(piece);
    }
    return {};
#elif defined(__linux__)
    // A signal can interrupt the call, and in principle it may return fewer bytes than asked for.
    while (!bytes.empty()) {
        const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::error_code(errno, std::generic_category());
        }
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
    return {};
#else
    arc4random_buf(bytes.data(), bytes.size());  // cannot fail
    return {};
#endif
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace corvalith::platform
