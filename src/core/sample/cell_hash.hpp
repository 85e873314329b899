// The hashed cubic cells of the Voronoi phase model: which cell a point falls in, the 64-bit
// FNV-1a hash of that cell, and the hash as a number in [0, 1]. Every process computes the same
// values, so phase layouts are reproducible across runs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/common/fnv1a.hpp"

namespace corvalith::sample {

// floor(coordinate / cell) as a signed 64-bit integer, saturated at both ends; NaN gives 0.
std::int64_t cell_index(double coordinate, double cell);

// Continues an FNV-1a hash over the 8 little-endian bytes of `value`, so a caller can hash the
// x index once and reuse that state for every y and z behind it.
constexpr std::uint64_t fnv1a_append(std::uint64_t hash, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int byte = 0; byte < 8; ++byte) hash = fnv1a_byte(hash, static_cast<unsigned char>(bits >> (8 * byte)));
    return hash;
}

// FNV-1a over the 24 bytes of (i, j, k).
constexpr std::uint64_t cell_hash(std::int64_t i, std::int64_t j, std::int64_t k) {
    return fnv1a_append(fnv1a_append(fnv1a_append(FNV_OFFSET_BASIS, i), j), k);
}

// The hash as the nearest double times 2^-64, capped at 1.0 (the largest hashes round up to 2^64).
// Inline: the phase map calls it once per cell.
inline double hash_unit(std::uint64_t hash) {
    constexpr double two_pow_minus_64 = 0x1p-64;
    return std::min(static_cast<double>(hash) * two_pow_minus_64, 1.0);
}

}  // namespace corvalith::sample
