// The alloy generator's fixed vectors: seed expansion, xoshiro256++ output, the all-zero
// fallback, the two uniform draws and the first candidates of seed 0 with the default pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "core/alloy/draw.hpp"
#include "core/alloy/random.hpp"

namespace corvalith::alloy {
namespace {

// expand_seed and Generator::from_seed must agree word for word, so a seeded generator's state is
// exactly the expanded seed.
TEST(AlloyRandom, SeedZeroExpandsToTheKnownWords) {
    const GeneratorWords expected = {0x45cdb581f973f2ecULL, 0xad6cad067346f087ULL, 0x67e71733e3a3d0d0ULL,
                                     0xfe7d8ad772ea9bf2ULL};
    EXPECT_EQ(expand_seed(0), expected);
    EXPECT_EQ(Generator::from_seed(0).words(), expected);
}

// The first output of seed 0 pins the whole path, from seed expansion through one xoshiro256++
// step.
TEST(AlloyRandom, SeedZeroFirstOutput) {
    Generator generator = Generator::from_seed(0);
    EXPECT_EQ(generator.next(), 0x7283e4c96896188cULL);
}

// The all-zero state is replaced by the fallback words, while a state with a single set bit is
// kept unchanged, so only the exact all-zero state is replaced.
TEST(AlloyRandom, AllZeroStateFallsBackToSplitMix64Words) {
    const GeneratorWords fallback = {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL,
                                     0xf88bb8a8724c81ecULL};
    EXPECT_EQ(Generator(GeneratorWords{}).words(), fallback);
    const GeneratorWords one_bit = {0, 0, 0, 1};
    EXPECT_EQ(Generator(one_bit).words(), one_bit);
}

TEST(AlloyRandom, XoshiroStepFromAKnownState) {
    // s0 = 1, others 0: result = rotl(1, 23) + 1, and the state update follows the reference.
    Generator generator(GeneratorWords{1, 0, 0, 0});
    EXPECT_EQ(generator.next(), (1ULL << 23) + 1);
    // Traced step: t = s1 << 17 = 0; s2 ^= s0 gives 1; s3 ^= s1 stays 0; s1 ^= s2 gives 1; s0 ^=
    // s3 stays 1; s2 ^= t stays 1; rotating s3 leaves 0, giving {1, 1, 1, 0}.
    const GeneratorWords after = {1, 1, 1, 0};
    EXPECT_EQ(generator.words(), after);
}

// Two generators built without a seed must start from different states; the test asserts only that
// they differ, not any particular value.
TEST(AlloyRandom, UnseededGeneratorsDiffer) {
    EXPECT_NE(Generator::from_seed(std::nullopt).words(), Generator::from_seed(std::nullopt).words());
}

TEST(AlloyRandom, UniformIndexStaysInRangeAndReachesEveryValue) {
    Generator generator = Generator::from_seed(7);
    // One generator serves all four ranges in turn; for n = 1 every draw must be 0, and 2000 draws
    // must reach every value from 0 to n - 1.
    for (std::uint64_t n : {1ULL, 2ULL, 5ULL, 6ULL}) {
        std::set<std::uint64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t value = generator.uniform_index(n);
            ASSERT_LT(value, n);
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), n);
    }
}

TEST(AlloyRandom, UniformIndexOfHugeRangeUsesTheHighWord) {
    // With n = 2^63 the zone is 2^64 - 1, so every draw is accepted and the result is v >> 1.
    Generator a = Generator::from_seed(3), b = Generator::from_seed(3);
    // a.uniform_index consumes exactly one output when its draw is accepted, so b's first output
    // shifted right by one must equal it.
    EXPECT_EQ(a.uniform_index(1ULL << 63), b.next() >> 1);
}

TEST(AlloyRandom, SharesStayWithinTheirRange) {
    Generator generator = Generator::from_seed(11);
    // 100000 shares from seed 11 must all lie in the half-open range from 0.0005 up to 0.2.
    for (int i = 0; i < 100000; ++i) {
        const double share = generator.uniform_share();
        ASSERT_GE(share, 0.0005);
        ASSERT_LT(share, 0.2);
    }
}

// Only the first count entries of positions and shares are compared; the entries after them are
// ignored.
struct ExpectedDraw {
    std::size_t count;
    std::array<std::size_t, MAX_ALLOYING> positions;
    std::array<double, MAX_ALLOYING> shares;
    double base_share;
};

// Positions in the default pool Cr, Ni, Mn, Si, Cu, Mo.
constexpr std::size_t CR = 0, MN = 2, SI = 3, MO = 5;

TEST(AlloyRandom, SeedZeroFirstThreeCandidatesWithTheDefaultPool) {
    // In each row base_share is one minus the shares' sum, for example 1 - (0.17946726494484508 +
    // 0.18861849134850647) = 0.6319142437066485; the rows are drawn in sequence from one generator
    // and compared exactly.
    const ExpectedDraw expected[] = {
        {2, {MN, SI}, {0.17946726494484508, 0.18861849134850647}, 0.6319142437066485},
        {2, {MN, MO}, {0.04856102188103185, 0.19528819129141875}, 0.7561507868275494},
        {3, {CR, MO, MN}, {0.15767373742986765, 0.14499626725287904, 0.11663761020298491}, 0.5806923851142685},
    };
    Generator generator = Generator::from_seed(0);
    for (const ExpectedDraw& want : expected) {
        const CandidateDraw got = draw_candidate(generator, 6);
        ASSERT_EQ(got.count, want.count);
        for (std::size_t i = 0; i < want.count; ++i) {
            EXPECT_EQ(got.positions[i], want.positions[i]);
            EXPECT_EQ(got.shares[i], want.shares[i]);
        }
        EXPECT_EQ(got.base_share, want.base_share);
    }
}

TEST(AlloyRandom, DrawsAreDistinctPositionsAndTheCapHolds) {
    Generator generator = Generator::from_seed(99);
    std::set<std::size_t> counts;
    for (int i = 0; i < 20000; ++i) {
        const CandidateDraw draw = draw_candidate(generator, 6);
        counts.insert(draw.count);
        ASSERT_LE(draw.count, MAX_ALLOYING);
        // The positions go into a set, so a repeated position would make the set smaller than
        // count.
        std::set<std::size_t> positions(draw.positions.begin(), draw.positions.begin() + draw.count);
        ASSERT_EQ(positions.size(), draw.count);
        double total = 0.0;
        for (std::size_t j = 0; j < draw.count; ++j) {
            ASSERT_LT(draw.positions[j], 6u);
            ASSERT_GT(draw.shares[j], 0.0);
            total += draw.shares[j];
        }
        // The scaled shares can sum to a hair above one half, and the base share fall a hair below.
        ASSERT_LE(total, 0.5 + 1e-15);
        ASSERT_GE(draw.base_share, 0.5 - 1e-15);
        if (draw.count == 0) {
            ASSERT_EQ(draw.base_share, 1.0);
        }
    }
    // Across 20000 draws every count from 0 to 4 must occur, so MAX_ALLOYING is at least 4.
    EXPECT_EQ(counts.size(), 5u);
}

TEST(AlloyRandom, SmallPoolLimitsTheCount) {
    Generator generator = Generator::from_seed(5);
    for (int i = 0; i < 1000; ++i) {
        // With a pool of one, the only possible position is 0, so a draw holds at most that one
        // element.
        const CandidateDraw draw = draw_candidate(generator, 1);
        ASSERT_LE(draw.count, 1u);
        if (draw.count == 1) {
            ASSERT_EQ(draw.positions[0], 0u);
        }
    }
}

}  // namespace
}  // namespace corvalith::alloy
