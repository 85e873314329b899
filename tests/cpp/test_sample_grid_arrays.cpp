// Grids handed out whole: when a property counts as failing everywhere, and the memory check's
// boundaries (what fits in 64 bits, what does not).
#include <limits>
#include <string>

#include "core/common/too_large.hpp"
#include "core/sample/grid_arrays.hpp"
#include "core/sample/prepared.hpp"
#include "test_sample_support.hpp"
#include "test_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

// Phase "a" has density and "b" has no properties at all; the result is empty while some point
// could still succeed, and otherwise it holds the failure every point would give.
TEST(SampleGridArrays, FailsEverywhereOnlyWhenNoPhaseHasTheProperty) {
    const json::Value partly = testing::voronoi_entry(
        object({{"a", 1}, {"b", 1}}), object({{"a", object({{"density", 2.0}})}, {"b", object({})}}));
    EXPECT_FALSE(PreparedSampler(partly, "density", 0.001).failure_everywhere());
    const std::optional<Failure> none = PreparedSampler(partly, "hardness", 0.001).failure_everywhere();
    ASSERT_TRUE(none);
    // No phase has hardness, and the message names "a", the phase that is checked first.
    EXPECT_EQ(none->message, "voronoi sample: phase 'a' missing numeric 'hardness'");
    // At the mean scale one missing phase fails the mean, so every point fails.
    EXPECT_TRUE(PreparedSampler(partly, "density", 1.0).failure_everywhere());
    // A homogeneous entry with the numeric property never counts as failing everywhere, whatever
    // the scale.
    EXPECT_FALSE(PreparedSampler(object({{"density", 1.0}}), "density", 1.0).failure_everywhere());
}

TEST(SampleGridArrays, RefusesGridsWhoseBytesOverflowOrExceedMemory) {
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
    // Passing a 1 x 1 x 1 grid at 8 bytes per voxel sets the lower bound: a tiny grid must pass.
    EXPECT_NO_THROW(require_grid_fits("t", {1, 1, 1}, 8));
    const std::string beyond = "t: a grid of " + std::to_string(LARGEST / 4 + 1) +
                               " x 1 x 1 voxels cannot be held in memory (more than " + std::to_string(LARGEST) +
                               " bytes)";
    // try and catch are used instead of EXPECT_THROW so the exact message can be checked; LARGEST
    // / 4 + 1 is 2^62, and 2^62 voxels at 4 bytes each is 2^64 bytes, one past the 64-bit range.
    try {
        require_grid_fits("t", {LARGEST / 4 + 1, 1, 1}, 4);
        ADD_FAILURE() << "expected TooLarge";
    } catch (const TooLarge& error) {
        EXPECT_EQ(error.what(), beyond);
    }
    // Fits in 64 bits, but not in any machine's memory.
    EXPECT_THROW(require_grid_fits("t", {LARGEST / 4, 1, 1}, 4), TooLarge);
    // 2^21 cubed at 1 byte is 2^63 bytes; this case must end in std::bad_alloc, not TooLarge.
    EXPECT_THROW(require_grid_fits("t", {1u << 21, 1u << 21, 1u << 21}, 1), std::bad_alloc);
}

TEST(SampleGridArrays, ChecksArgumentsBeforeTheRegistry) {
    const Bounds box{{0, 0, 0}, {1, 1, 1}};
    // "x" and "GridArrays Missing" are not stored, so each argument fault must be found before the
    // lookup; only the last call, with valid arguments, reaches the registry and gets NotFound.
    EXPECT_FAILURE(property_grid("", "", box, 0, std::nullopt), InvalidInput, "property_grid: name must be non-empty");
    EXPECT_FAILURE(property_grid("x", "", box, 0, std::nullopt), InvalidInput,
                   "property_grid: property must be non-empty");
    EXPECT_FAILURE(phase_grid("x", box, std::numeric_limits<double>::quiet_NaN(), std::nullopt), InvalidInput,
                   "phase_grid: voxel_size must be positive");
    EXPECT_FAILURE(phase_grid("GridArrays Missing", box, 1, std::nullopt), NotFound,
                   "sample::lookup_entry: no datasheet found for 'GridArrays Missing'");
}

}  // namespace
}  // namespace corvalith::sample
