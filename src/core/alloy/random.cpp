// xoshiro256++ with PCG32 seed expansion, the all-zero fallback and the two uniform draws.
#include "core/alloy/random.hpp"

#include <bit>

#include "core/alloy/os_random.hpp"

namespace corvalith::alloy {
namespace {

// The first four SplitMix64 outputs from state 0: a well-mixed state for the all-zero case.
constexpr GeneratorWords ZERO_STATE_FALLBACK = {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL,
                                                0x06c45d188009454fULL, 0xf88bb8a8724c81ecULL};

constexpr std::uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;
constexpr std::uint64_t PCG_INCREMENT = 11634580027462260723ULL;

// Advances the 64-bit state by one linear congruential step, then outputs from the new state: the
// xorshifted high bits cut to 32 bits, rotated right by the state's top five bits (0 to 31).
std::uint32_t pcg32_step(std::uint64_t& state) {
    state = state * PCG_MULTIPLIER + PCG_INCREMENT;
    const auto xorshifted = static_cast<std::uint32_t>(((state >> 18) ^ state) >> 27);
    return std::rotr(xorshifted, static_cast<int>(state >> 59));
}

// Full 128-bit product of two 64-bit words, from 32-bit halves so it needs no compiler extension.
struct Product128 {
    std::uint64_t high;
    std::uint64_t low;
};

Product128 multiply_128(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_lo = a & 0xffffffffULL, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xffffffffULL, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    // The middle sum cannot overflow: it is at most (2^32-1)^2 + 2(2^32-1), which is 2^64-1. Its
    // carry goes into the high word.
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xffffffffULL) + lo_hi;
    return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xffffffffULL)};
}

constexpr double SHARE_MIN = 0.0005;
constexpr double SHARE_LIMIT = 0.2;
constexpr double SHARE_SPAN = SHARE_LIMIT - SHARE_MIN;

}  // namespace

GeneratorWords expand_seed(std::uint64_t seed) {
    std::uint64_t state = seed;
    GeneratorWords words{};
    for (std::uint64_t& word : words) {
        // The first output fills the low half and the second the high half, so the eight outputs
        // pack in order.
        const std::uint64_t low = pcg32_step(state);
        const std::uint64_t high = pcg32_step(state);
        word = low | (high << 32);
    }
    return words;
}

Generator::Generator(const GeneratorWords& words) : state_(words) {
    if (state_ == GeneratorWords{}) state_ = ZERO_STATE_FALLBACK;
}

Generator Generator::from_seed(std::optional<std::uint64_t> seed) {
    return Generator(seed ? expand_seed(*seed) : os_random_words());
}

std::uint64_t Generator::next() {
    auto& [s0, s1, s2, s3] = state_;
    const std::uint64_t result = std::rotl(s0 + s3, 23) + s0;
    const std::uint64_t t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = std::rotl(s3, 45);
    return result;
}

std::uint64_t Generator::uniform_index(std::uint64_t n) {
    // Accepted low words are [0, n·2^k) with k = countl_zero(n), a multiple of n, so every result
    // in [0, n) has the same number of accepted inputs. For n = 3 a quarter of draws are rejected,
    // for n = 1 half, so the count of next() calls per draw varies.
    const std::uint64_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        const Product128 product = multiply_128(next(), n);
        if (product.low <= zone) return product.high;
    }
}

double Generator::uniform_share() {
    for (;;) {
        // The top 52 bits become the mantissa of a double with the exponent of 1.0, a value in [1,
        // 2) in steps of 2^-52.
        const double unit = std::bit_cast<double>((next() >> 12) | 0x3ff0000000000000ULL);
        const double share = (unit - 1.0) * SHARE_SPAN + SHARE_MIN;
        // A share that rounds up to SHARE_LIMIT is drawn again, which keeps the range half-open.
        if (share < SHARE_LIMIT) return share;
    }
}

}  // namespace corvalith::alloy
