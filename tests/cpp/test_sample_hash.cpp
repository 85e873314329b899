// Hashed cells of the Voronoi model: cell indices with saturation, the FNV-1a hash and its unit
// value, reproduced exactly for the reference points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/sample/cell_hash.hpp"
#include "core/sample/voronoi.hpp"
#include "test_sample_support.hpp"

namespace corvalith::sample {
namespace {

// The signed 64-bit limits are where cell indices saturate.
constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t SMALLEST = std::numeric_limits<std::int64_t>::min();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct CellCase {
    double coordinate, cell;
    std::int64_t index;
};

// Traced: -0.0005 / 0.001 = -0.5 floors to -1; 0.5 / 0 = +inf saturates to LARGEST; 0 / 0, a NaN
// coordinate or a NaN cell all give 0; dividing by an infinite cell gives 0 for either sign; a
// negative cell flips the sign, giving -500; 9.3e18 is past 2^63 and saturates; -2^63 is exact and
// lands on SMALLEST.
TEST(SampleCellIndex, FloorsTheQuotientAndSaturates) {
    const CellCase cases[] = {
        {0.0005, 0.001, 0},        {0.0015, 0.001, 1},        {-0.0005, 0.001, -1},
        {-0.001, 0.001, -1},       {1e300, 0.001, LARGEST},   {-1e300, 0.001, SMALLEST},
        {INF, 0.001, LARGEST},     {-INF, 0.001, SMALLEST},   {NaN, 0.001, 0},
        {0.5, 0.0, LARGEST},       {-0.5, 0.0, SMALLEST},     {0.0, 0.0, 0},
        {0.5, NaN, 0},             {0.5, INF, 0},             {-0.5, INF, 0},
        {0.5, -0.001, -500},       {9.3e18, 1.0, LARGEST},    {-9223372036854775808.0, 1.0, SMALLEST},
    };
    for (const CellCase& c : cases) {
        // Streams the inputs so a failing row can be identified.
        EXPECT_EQ(cell_index(c.coordinate, c.cell), c.index) << c.coordinate << " / " << c.cell;
    }
}

struct HashCase {
    Point point;
    std::int64_t i, j, k;
    std::uint64_t hash;
    double unit;
    const char* phase;  // with phases a and b of fraction 1 each
};

TEST(SampleCellHash, ReferencePointsHashAndChooseExactly) {
    const HashCase cases[] = {
        {{0.0005, 0.0005, 0.0005}, 0, 0, 0, 0x81d23fd7003c2305ULL, 0.5071144008545478, "b"},
        {{0.0015, 0.0005, 0.0005}, 1, 0, 0, 0x5b2a969b42d238a4ULL, 0.3561185959868646, "a"},
        {{-0.0005, 0.0005, 0.0005}, -1, 0, 0, 0xe26a2a692e4c4f7dULL, 0.884432459525031, "b"},
    };
    const json::Value entry = testing::object({{"phase_volume_fractions", testing::object({{"a", 1}, {"b", 1}})}});
    for (const HashCase& c : cases) {
        // Cell indices, hash, unit value and phase choice are checked together at cell 0.001, so
        // each stage is pinned separately.
        const std::int64_t i = cell_index(c.point[0], 0.001);
        const std::int64_t j = cell_index(c.point[1], 0.001);
        const std::int64_t k = cell_index(c.point[2], 0.001);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(j, c.j);
        EXPECT_EQ(k, c.k);
        EXPECT_EQ(cell_hash(i, j, k), c.hash);
        EXPECT_EQ(hash_unit(cell_hash(i, j, k)), c.unit);
        // With fractions 1 and 1, the units 0.507 and 0.884 land past a's share of half and choose
        // "b", while 0.356 falls within it and chooses "a".
        const Result<std::string> phase = phase_at(entry, c.point, 0.001);
        ASSERT_TRUE(phase.ok());
        EXPECT_EQ(*phase, c.phase);
    }
}

TEST(SampleCellHash, UnitValueCoversZeroToOneInclusive) {
    // A zero hash gives exactly 0, and 2^63 gives exactly 0.5, so the unit value is the hash
    // divided by 2^64.
    EXPECT_EQ(hash_unit(0), 0.0);
    // The largest hashes round to 2^64 as doubles; the cap keeps u at 1.
    EXPECT_EQ(hash_unit(std::numeric_limits<std::uint64_t>::max()), 1.0);
    EXPECT_EQ(hash_unit(std::uint64_t{1} << 63), 0.5);
}

TEST(SamplePhaseFractions, HashZeroPicksAZeroFractionFirstPhase) {
    // The fields are the phase names, their fractions and the total of the fractions.
    const PhaseFractions fractions{{"a", "b"}, {0.0, 1.0}, 1.0};
    // At u = 0 the target is 0, which the running sum reaches at once, even though "a" has zero
    // fraction.
    EXPECT_EQ(fractions.pick(0), 0U);
    // The smallest non-zero hash gives a target just above 0, so it passes "a" and lands on "b".
    EXPECT_EQ(fractions.pick(1), 1U);
    EXPECT_EQ(fractions.pick(std::numeric_limits<std::uint64_t>::max()), 1U);
}

TEST(SamplePhaseFractions, InfiniteTotalFallsBackToTheLastPhase) {
    // 1e308 + 1e308 overflows; at u = 0 the target is inf * 0 = NaN and no running sum reaches it.
    const json::Value entry =
        testing::object({{"phase_volume_fractions", testing::object({{"a", 1e308}, {"b", 1e308}, {"c", 1.0}})}});
    const Result<PhaseFractions> fractions = prepare_phase_fractions(entry);
    ASSERT_TRUE(fractions.ok());
    EXPECT_EQ(fractions->total, INF);
    EXPECT_EQ(fractions->pick(0), 2U);
    // At u = 1 the target is inf; the running sum becomes inf at "b", so the search stops there
    // instead of falling through to "c".
    EXPECT_EQ(fractions->pick(std::numeric_limits<std::uint64_t>::max()), 1U);
}

}  // namespace
}  // namespace corvalith::sample
