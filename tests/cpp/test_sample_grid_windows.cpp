// Windows of a grid: every window holds the whole grid's values at its voxels, wherever it
// starts, and a window that is empty or reaches past the grid is refused.
#include <cstdint>
#include <limits>
#include <vector>

#include "core/sample/grid_arrays.hpp"
#include "test_sample_support.hpp"
#include "test_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

constexpr const char* ENTRY = "sample_test_grid_windows";
// Corner and voxel size chosen so that a window's own corner (corner + first * voxel) would not
// give the whole grid's voxel centres.
const Bounds BOX{{0.0013, -0.0021, 0.0007}, {0.0039, 0.0004, 0.0019}};
constexpr double VOXEL = 1.3e-4;
constexpr double CELL = 2.9e-4;

class SampleGridWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::store(ENTRY, testing::voronoi_entry(
                                  object({{"a", 1}, {"b", 1}, {"c", 1}}),
                                  object({{"a", object({{"density", 2.0}})}, {"b", object({{"density", 6.0}})},
                                          {"c", object({{"density", 7.0}})}})));
    }
};

// The whole grid's values inside `window`, in the window's own flat order.
template <class T>
std::vector<T> cut(const std::vector<T>& whole, const GridDims& dims, const GridWindow& window) {
    std::vector<T> part;
    for (std::uint64_t i = 0; i < window.dims.nx; ++i) {
        for (std::uint64_t j = 0; j < window.dims.ny; ++j) {
            for (std::uint64_t k = 0; k < window.dims.nz; ++k) {
                part.push_back(whole[dims.index(window.first[0] + i, window.first[1] + j, window.first[2] + k)]);
            }
        }
    }
    return part;
}

TEST_F(SampleGridWindows, HoldTheWholeGridsValues) {
    const Result<std::vector<double>> values = property_grid(ENTRY, "density", BOX, VOXEL, CELL);
    const Result<PhaseMap> phases = phase_grid(ENTRY, BOX, VOXEL, CELL);
    ASSERT_TRUE(values && phases);
    const GridDims dims = phases->dims;
    ASSERT_EQ(dims.nx * dims.ny * dims.nz, 20u * 20u * 10u);
    for (const GridWindow& window : {GridWindow{{0, 0, 0}, dims}, GridWindow{{7, 3, 9}, {13, 5, 1}},
                                     GridWindow{{19, 19, 9}, {1, 1, 1}}, GridWindow{{4, 0, 2}, {3, 20, 7}}}) {
        const Result<std::vector<double>> part = property_grid("t", ENTRY, "density", BOX, VOXEL, CELL, window);
        const Result<PhaseMap> part_phases = phase_grid("t", ENTRY, BOX, VOXEL, CELL, window);
        ASSERT_TRUE(part && part_phases);
        EXPECT_EQ(*part, cut(*values, dims, window));
        EXPECT_EQ(part_phases->grid, cut(phases->grid, dims, window));
        EXPECT_EQ(part_phases->phases, phases->phases);
        EXPECT_EQ(part_phases->dims.index(1, 0, 0), window.dims.ny * window.dims.nz);
    }
}

TEST_F(SampleGridWindows, OutsideTheGridIsInvalidInput) {
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
    const char* message = "t: window must hold at least one voxel and lie within the grid of 20 x 20 x 10 voxels";
    for (const GridWindow& window : {GridWindow{{0, 0, 0}, {0, 1, 1}}, GridWindow{{0, 0, 10}, {1, 1, 1}},
                                     GridWindow{{15, 0, 0}, {6, 1, 1}}, GridWindow{{1, 0, 0}, {LARGEST, 1, 1}},
                                     GridWindow{{LARGEST, 0, 0}, {2, 1, 1}}}) {
        EXPECT_FAILURE(property_grid("t", ENTRY, "density", BOX, VOXEL, CELL, window), InvalidInput, message);
        EXPECT_FAILURE(phase_grid("t", ENTRY, BOX, VOXEL, CELL, window), InvalidInput, message);
    }
}

}  // namespace
}  // namespace corvalith::sample
