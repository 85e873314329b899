// The alloy search's random generator: xoshiro256++ seeded by a PCG32 expansion of a 64-bit seed
// (or by the operating system's random source), with the integer and share draws the search uses.
// Every rule here is fixed to the bit so that a seed gives the same candidates everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvalith::alloy {

using GeneratorWords = std::array<std::uint64_t, 4>;

// Eight PCG32 outputs started from `seed`, packed little-endian into four 64-bit words.
GeneratorWords expand_seed(std::uint64_t seed);

class Generator {
public:
    // An all-zero state would only ever produce zeros, so it is replaced by a fixed non-zero one.
    explicit Generator(const GeneratorWords& words);

    // Seeded through expand_seed; unseeded from the operating system (an internal fault if it refuses).
    static Generator from_seed(std::optional<std::uint64_t> seed);

    const GeneratorWords& words() const { return state_; }

    // The next xoshiro256++ output.
    std::uint64_t next();

    // An integer in [0, n), n >= 1, without modulo bias (multiply-and-reject).
    std::uint64_t uniform_index(std::uint64_t n);

    // A double in [0.0005, 0.2).
    double uniform_share();

private:
    GeneratorWords state_;
};

}  // namespace corvalith::alloy
