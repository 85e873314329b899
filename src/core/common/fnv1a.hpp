// 64-bit FNV-1a, the hash behind the values users see (phase layouts, material colours): the same
// in every process and on every platform.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvalith {

inline constexpr std::uint64_t FNV_OFFSET_BASIS = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;

// Continues a hash over one more byte.
constexpr std::uint64_t fnv1a_byte(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * FNV_PRIME; }

// The hash of the bytes, or the continuation of `hash` over them.
constexpr std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = FNV_OFFSET_BASIS) {
    for (const char byte : bytes) hash = fnv1a_byte(hash, static_cast<unsigned char>(byte));
    return hash;
}

}  // namespace corvalith
