// The voxel grid: dimensions with saturation, centres, the phase map and the property grid,
// their internal faults, and grids too large to hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/sample/grid.hpp"
#include "core/sample/point.hpp"
#include "core/sample/voronoi.hpp"
#include "test_sample_support.hpp"
#include "test_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

// INF and NaN drive the saturating and degenerate paths of grid_dims and the non-positive or
// non-finite voxel sizes and scales below.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The value a grid dimension saturates to when an extent divided by the voxel size is infinite or
// too large for 64 bits.
constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
const Bounds UNIT_BOX{{0, 0, 0}, {1, 1, 1}};

// Joins each index's decimal text so a whole grid compares against one string; this is unambiguous
// only while every index is a single digit, which holds for the two- and three-phase entries used
// here.
std::string digits(const std::vector<std::int32_t>& grid) {
    std::string text;
    for (const std::int32_t index : grid) text += std::to_string(index);
    return text;
}

struct DimsCase {
    Bounds bounds;
    double voxel_size;
    GridDims dims;
};

// Traced: 0.2 / 0.25 = 0.8 ceils to 1; reversed, flat and NaN extents all fall back to the minimum
// of one voxel; an infinite extent or 1e300 / 1e-10 saturates to LARGEST, while 1 / 1e-10 still
// fits as 10000000000.
TEST(SampleGridDims, CeilsEachExtentWithAtLeastOneVoxel) {
    const DimsCase cases[] = {
        {UNIT_BOX, 0.3, {4, 4, 4}},
        {UNIT_BOX, 0.5, {2, 2, 2}},
        {{{0, 0, 0}, {1, 0.25, 0.2}}, 0.25, {4, 1, 1}},
        {{{1, 0, 0}, {0, 1, 1}}, 0.5, {1, 2, 2}},              // reversed x
        {{{1, 0, 0}, {1, 1, 1}}, 0.5, {1, 2, 2}},              // flat x
        {{{NaN, 0, 0}, {1, 1, 1}}, 0.5, {1, 2, 2}},            // NaN extent
        {{{0, 0, 0}, {INF, 1, 1}}, 0.5, {LARGEST, 2, 2}},      // saturated
        {{{0, 0, 0}, {1e300, 1, 1}}, 1e-10, {LARGEST, 10000000000ULL, 10000000000ULL}},
        {{{-INF, 0, 0}, {INF, 0, 0}}, 1, {LARGEST, 1, 1}},
    };
    for (const DimsCase& c : cases) {
        const GridDims dims = grid_dims(c.bounds, c.voxel_size);
        // Each axis is checked separately, so a failure shows which dimension went wrong.
        EXPECT_EQ(dims.nx, c.dims.nx);
        EXPECT_EQ(dims.ny, c.dims.ny);
        EXPECT_EQ(dims.nz, c.dims.nz);
    }
}

TEST(SampleGridDims, CountsAndIndexesVoxels) {
    // The indices below fix the flat layout as (i * ny + j) * nz + k, with k fastest: (2, 3, 4)
    // gives (2 * 4 + 3) * 5 + 4 = 59, the last of the 60 voxels.
    const GridDims dims{3, 4, 5};
    EXPECT_EQ(*dims.count(), 60U);
    EXPECT_EQ(dims.index(0, 0, 1), 1U);
    EXPECT_EQ(dims.index(0, 1, 0), 5U);
    EXPECT_EQ(dims.index(2, 3, 4), 59U);
    // A single saturated axis still counts, because multiplying by 1 cannot overflow.
    EXPECT_EQ(*(GridDims{LARGEST, 1, 1}.count()), LARGEST);
}

TEST(SampleGridDims, CountOverflowIsAFailure) {
    // LARGEST * 2 overflows, and so does 2^32 * 2^32 = 2^64, just one past the largest 64-bit
    // value; both must come back as a failure rather than a wrapped count.
    for (const GridDims dims : {GridDims{LARGEST, 2, 1}, GridDims{1, 1ULL << 32, 1ULL << 32}}) {
        EXPECT_FAILURE(dims.count(), InvalidInput,
                       "grid too large: " + std::to_string(dims.nx) + " x " + std::to_string(dims.ny) + " x " +
                           std::to_string(dims.nz) + " voxels");
    }
}

// The exact comparison with 3.5 * 0.3 pins the order of operations: the half is added to the index
// before multiplying by the size, and the corner is added last, as the final case shows.
TEST(SampleGridCentres, AreIndexPlusHalfTimesSizePlusCorner) {
    EXPECT_EQ(voxel_centre(0, 0.3, 0.0), 0.15);
    EXPECT_EQ(voxel_centre(3, 0.3, 0.0), 3.5 * 0.3);
    EXPECT_NEAR(voxel_centre(3, 0.3, 0.0), 1.05, 1e-15);
    EXPECT_EQ(voxel_centre(0, 0.5, 0.0), 0.25);
    EXPECT_EQ(voxel_centre(1, 0.5, 0.0), 0.75);
    EXPECT_EQ(voxel_centre(0, 0.5, 2.0), 2.25);  // reversed or flat axes centre at x0 + size / 2
    EXPECT_EQ(voxel_centre(1, 0.1, 0.3), 1.5 * 0.1 + 0.3);
}

// Entries are stored once for the whole suite in the shared registry, under names that only these
// tests use.
class SamplePhaseMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::store("sample_test_grid_plain", object({{"density", 7.8}}));
        // An empty fractions object counts as single-phase, the same as having no fractions at
        // all.
        testing::store("sample_test_grid_empty_fractions", object({{"phase_volume_fractions", object({})}}));
        // Phase "a" has a non-numeric fraction, so only "b" and "c" can ever be chosen.
        testing::store("sample_test_grid_abc",
                       object({{"phase_volume_fractions", object({{"a", "x"}, {"b", 1}, {"c", 2}})}}));
        testing::store("sample_test_grid_ab", object({{"phase_volume_fractions", object({{"a", 1}, {"b", 1}})}}));
        testing::store("sample_test_grid_strings",
                       object({{"phase_volume_fractions", object({{"a", "1"}, {"b", "2"}})}}));
        // The negative fraction for "a" is meant to make the fractions unusable, so every voxel
        // falls back to index 0.
        testing::store("sample_test_grid_negative",
                       object({{"phase_volume_fractions", object({{"a", -1}, {"b", 1}})}}));
    }

    // The phase map as its definition reads: one phase_at per voxel centre.
    static std::vector<std::int32_t> reference_grid(const json::Value& entry, const PhaseMap& map,
                                                    const Bounds& bounds, double voxel_size, double cell) {
        std::vector<std::int32_t> grid;
        // The loops run i outermost and k innermost, the same order as dims.index, so push_back
        // order is grid order.
        for (std::uint64_t i = 0; i < map.dims.nx; ++i) {
            for (std::uint64_t j = 0; j < map.dims.ny; ++j) {
                for (std::uint64_t k = 0; k < map.dims.nz; ++k) {
                    const Point centre{voxel_centre(i, voxel_size, bounds.min[0]),
                                       voxel_centre(j, voxel_size, bounds.min[1]),
                                       voxel_centre(k, voxel_size, bounds.min[2])};
                    const Result<std::string> phase = phase_at(entry, centre, cell);
                    // Stays 0 when phase_at fails or names a phase missing from the map's list,
                    // matching the map's own fallback.
                    std::int32_t index = 0;
                    // Checking `phase` in the loop condition skips the search entirely when
                    // phase_at failed.
                    for (std::size_t p = 0; phase && p < map.phases.size(); ++p) {
                        if (map.phases[p] == *phase) index = static_cast<std::int32_t>(p);
                    }
                    grid.push_back(index);
                }
            }
        }
        return grid;
    }
};

// The voxel size is checked before the registry lookup, so a missing entry still reports the size
// fault; -0.0 and NaN are included because neither compares greater than zero.
TEST_F(SamplePhaseMap, VoxelSizeMustBePositiveBeforeTheLookup) {
    for (const double size : {0.0, -0.0, -1.0, NaN, -INF}) {
        EXPECT_FAULT(voxel_phase_map("sample_test_grid_missing", UNIT_BOX, size, std::nullopt),
                     "voxel_phase_map: voxel_size must be positive");
    }
}

TEST_F(SamplePhaseMap, MissingEntryFailsWithTheLookupText) {
    // An empty name gets no special message, only the lookup text with nothing between the quotes.
    for (const std::string name : {"sample_test_grid_missing", ""}) {
        EXPECT_FAILURE(voxel_phase_map(name, UNIT_BOX, 0.5, std::nullopt), NotFound,
                       "sample::lookup_entry: no datasheet found for '" + name + "'");
    }
}

TEST_F(SamplePhaseMap, SinglePhaseListsAreTheEntryName) {
    for (const std::string name : {"sample_test_grid_plain", "sample_test_grid_empty_fractions"}) {
        const Result<PhaseMap> map = voxel_phase_map(name, UNIT_BOX, 0.3, std::nullopt);
        ASSERT_TRUE(map.ok());
        // With nothing to choose between, the phase list holds only the entry's own name and every
        // one of the 64 voxels is index 0.
        EXPECT_EQ(map->phases, std::vector<std::string>{name});
        EXPECT_EQ(map->grid, std::vector<std::int32_t>(64, 0));
    }
}

TEST_F(SamplePhaseMap, NonNumericPhasesAreListedButNeverChosen) {
    const Result<PhaseMap> map = voxel_phase_map("sample_test_grid_abc", UNIT_BOX, 0.3, std::nullopt);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map->phases, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(map->dims.nx, 4U);
    EXPECT_EQ(map->dims.ny, 4U);
    EXPECT_EQ(map->dims.nz, 4U);
    // Worked out independently of this code; the same in every process.
    EXPECT_EQ(digits(map->grid), "2222112211222222222222222122111222222212112121112222222211122122");
}

TEST_F(SamplePhaseMap, CellsAreTheScaleWhenGiven) {
    const Bounds box{{-0.002, -0.002, 0}, {0.002, 0.002, 0.001}};
    // The box is 4 x 4 x 1 voxels of 1 mm, and the given cell of 1 mm equals the voxel, so each
    // voxel centre falls in its own hashed cell.
    const Result<PhaseMap> map = voxel_phase_map("sample_test_grid_ab", box, 0.001, 0.001);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(digits(map->grid), "0110001100101001");
}

TEST_F(SamplePhaseMap, MatchesOnePhaseChoicePerVoxel) {
    // Mirrors the stored "sample_test_grid_ab" entry, so calling phase_at on it reads the same
    // fractions as the map does through the registry.
    const json::Value entry = object({{"phase_volume_fractions", object({{"a", 1}, {"b", 1}})}});
    const Bounds box{{-0.013, 0.002, -0.005}, {0.011, 0.019, 0.004}};
    // Zero, negative, infinite and NaN scales are passed on to phase_at unchanged, so whatever
    // that function does with them, the map must do the same; with no scale, the voxel size serves
    // as the cell.
    const std::optional<double> scales[] = {std::nullopt, 0.0025, 0.02, 0.0, -0.001, INF, NaN};
    for (const std::optional<double>& scale : scales) {
        const Result<PhaseMap> map = voxel_phase_map("sample_test_grid_ab", box, 0.0015, scale);
        ASSERT_TRUE(map.ok());
        EXPECT_EQ(map->grid, reference_grid(entry, *map, box, 0.0015, scale.value_or(0.0015)));
    }
}

TEST_F(SamplePhaseMap, UnusableFractionsGiveIndexZero) {
    for (const char* name : {"sample_test_grid_strings", "sample_test_grid_negative"}) {
        // Even with usable scale and size, neither entry's fractions can choose a phase, yet both
        // phase names are still listed.
        const Result<PhaseMap> map = voxel_phase_map(name, UNIT_BOX, 0.3, 0.001);
        ASSERT_TRUE(map.ok());
        EXPECT_EQ(map->phases, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(map->grid, std::vector<std::int32_t>(64, 0));
    }
}

TEST_F(SamplePhaseMap, SameCallSameGrid) {
    // A voxel size of 0.05 gives a 20 x 20 x 20 grid, enough cells for the hashing to show any
    // variation between calls.
    const Result<PhaseMap> first = voxel_phase_map("sample_test_grid_abc", UNIT_BOX, 0.05, 0.02);
    const Result<PhaseMap> second = voxel_phase_map("sample_test_grid_abc", UNIT_BOX, 0.05, 0.02);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->grid, second->grid);
}

TEST_F(SamplePhaseMap, GridTooLargeIsBadAlloc) {
    // The infinite x extent saturates nx to LARGEST; the map must throw std::bad_alloc here rather
    // than return a failure.
    const Bounds huge{{0, 0, 0}, {INF, 1, 1}};
    EXPECT_THROW((void)voxel_phase_map("sample_test_grid_plain", huge, 0.5, std::nullopt), std::bad_alloc);
    // Here the count LARGEST x 1 x 1 does fit in 64 bits, but the grid still cannot be allocated.
    EXPECT_THROW((void)voxel_phase_map("sample_test_grid_ab", {{0, 0, 0}, {INF, 0, 0}}, 1, std::nullopt),
                 std::bad_alloc);
}

class SampleVoxelSample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // "name" holds a string, which gives a non-numeric property to sample.
        testing::store("sample_test_voxels_plain", object({{"density", 7.8}, {"name", "x"}}));
        testing::store("sample_test_voxels_mixed", testing::one_to_three_entry());
    }
};

TEST_F(SampleVoxelSample, ChecksNamePropertyAndSizeInOrder) {
    // Name is checked before property, and property before voxel size: an empty name with size 0
    // reports the name.
    EXPECT_FAULT(voxel_sample("", "", UNIT_BOX, 0, std::nullopt), "voxel_sample: name must be non-empty");
    EXPECT_FAULT(voxel_sample("sample_test_voxels_plain", "", UNIT_BOX, 0, std::nullopt),
                 "voxel_sample: property must be non-empty");
    for (const double size : {0.0, -2.0, NaN}) {
        // "x" is not stored, so the size fault must be raised before any lookup.
        EXPECT_FAULT(voxel_sample("x", "density", UNIT_BOX, size, std::nullopt),
                     "voxel_sample: voxel_size must be positive");
    }
}

TEST_F(SampleVoxelSample, HomogeneousEntryIsItsValueEverywhere) {
    EXPECT_EQ(*voxel_sample("sample_test_voxels_plain", "density", UNIT_BOX, 0.3, std::nullopt),
              std::vector<double>(64, 7.8));
}

// Each failing sample becomes 0.0 in its voxel instead of failing the whole call: a missing
// property, a string property and even a missing entry all give 8 zeros, unlike voxel_phase_map,
// which fails on a missing entry.
TEST_F(SampleVoxelSample, FailedSamplesAreZero) {
    const std::vector<double> zeros(8, 0.0);
    EXPECT_EQ(*voxel_sample("sample_test_voxels_plain", "mass", UNIT_BOX, 0.5, std::nullopt), zeros);
    EXPECT_EQ(*voxel_sample("sample_test_voxels_plain", "name", UNIT_BOX, 0.5, std::nullopt), zeros);
    EXPECT_EQ(*voxel_sample("sample_test_voxels_missing", "density", UNIT_BOX, 0.5, std::nullopt), zeros);
}

TEST_F(SampleVoxelSample, CentimetreScalesGiveTheMeanEverywhere) {
    // The fraction-weighted mean is (1 * 2 + 3 * 6) / 4 = 5, both with the 0.5 voxel as the cell
    // and with an explicit 0.01 scale.
    EXPECT_EQ(*voxel_sample("sample_test_voxels_mixed", "density", UNIT_BOX, 0.5, std::nullopt),
              std::vector<double>(8, 5.0));
    const Bounds small_box{{0, 0, 0}, {0.02, 0.02, 0.02}};
    // The count comes from grid_dims itself, so the expected size follows whatever rounding it
    // applies to 0.02 / 0.001.
    const std::uint64_t count = *grid_dims(small_box, 0.001).count();
    EXPECT_EQ(*voxel_sample("sample_test_voxels_mixed", "density", small_box, 0.001, 0.01),
              std::vector<double>(count, 5.0));
}

TEST_F(SampleVoxelSample, MatchesOneSamplePointPerVoxel) {
    const Bounds box{{-0.004, 0.001, -0.002}, {0.003, 0.006, 0.001}};
    // Scales that are not positive and finite fall back to the default cell, as at a single point.
    for (const std::optional<double> scale : {std::optional<double>{}, std::optional<double>{0.0007},
                                              std::optional<double>{0.0}, std::optional<double>{-1.0},
                                              std::optional<double>{NaN}, std::optional<double>{-INF}}) {
        const Result<std::vector<double>> values =
            voxel_sample("sample_test_voxels_mixed", "density", box, 0.0005, scale);
        ASSERT_TRUE(values.ok());
        const GridDims dims = grid_dims(box, 0.0005);
        ASSERT_EQ(values->size(), *dims.count());
        bool saw_both = false;
        for (std::uint64_t i = 0; i < dims.nx; ++i) {
            for (std::uint64_t j = 0; j < dims.ny; ++j) {
                for (std::uint64_t k = 0; k < dims.nz; ++k) {
                    const Point centre{voxel_centre(i, 0.0005, box.min[0]), voxel_centre(j, 0.0005, box.min[1]),
                                       voxel_centre(k, 0.0005, box.min[2])};
                    // The reference point sample gets the raw scale, including 0, -1, NaN and
                    // -INF, so voxel_sample must pass the scale on unchanged and use the voxel
                    // size only when none is given.
                    const double expected = *sample_point("sample_test_voxels_mixed", "density", centre,
                                                          scale.value_or(0.0005));
                    EXPECT_EQ((*values)[dims.index(i, j, k)], expected);
                    // Records whether any voxel differs from the first, so the test cannot pass on
                    // a grid that is the same everywhere.
                    saw_both |= expected != (*values)[0];
                }
            }
        }
        EXPECT_TRUE(saw_both);
    }
}

TEST_F(SampleVoxelSample, GridTooLargeIsBadAlloc) {
    // Both nx and ny saturate to LARGEST, so the count overflows; the property grid must still end
    // in std::bad_alloc.
    EXPECT_THROW((void)voxel_sample("sample_test_voxels_plain", "density", {{0, 0, 0}, {INF, INF, 1}}, 1, std::nullopt),
                 std::bad_alloc);
}

}  // namespace
}  // namespace corvalith::sample
