// What differs between the platforms the engine builds on, kept in one place: the operating
// system's random bytes, overflow-checked multiplication, and paths as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace corvalith::platform {

// Fills `bytes` from the operating system's cryptographic random source: getrandom on Linux,
// arc4random_buf on macOS and the BSDs, BCryptGenRandom on Windows. Gives the system's error
// when it refuses.
std::error_code fill_random(std::span<unsigned char> bytes);

// a * b, or nothing when the product does not fit 64 bits.
constexpr std::optional<std::uint64_t> checked_multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__GNUC__) || defined(__clang__)
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    return product;
#else
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
    return a * b;
#endif
}

// The characters that separate folders in this platform's paths; both are accepted on Windows.
#if defined(_WIN32)
inline constexpr std::string_view PATH_SEPARATORS = "/\\";
#else
inline constexpr std::string_view PATH_SEPARATORS = "/";
#endif

// Where the last folder separator of the path is, or npos when it names a file alone.
constexpr std::size_t last_separator(std::string_view path) { return path.find_last_of(PATH_SEPARATORS); }

// Paths from and to UTF-8 text, which is what Python hands over and what messages show,
// whatever the platform's own path encoding (wide strings on Windows).
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace corvalith::platform
