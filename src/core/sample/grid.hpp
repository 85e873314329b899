// The voxel grid over an axis-aligned box, and the phase map and property grid built on it.
// Grids are flat arrays in [i][j][k] order (x outermost, z innermost) with an index helper.
//
// A grid that cannot be held in memory (its voxel count overflows, exceeds what a vector can
// hold, or cannot be allocated) throws TooLarge, a std::bad_alloc saying "grid too large: NX x NY
// x NZ voxels", before any voxel is computed; the Python facade turns that into MemoryError with
// that message, so callers need no failure path of their own for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"

namespace corvalith::sample {

struct Bounds {
    std::array<double, 3> min;  // (x0, y0, z0)
    std::array<double, 3> max;  // (x1, y1, z1)
};

struct GridDims {
    std::uint64_t nx = 1, ny = 1, nz = 1;

    // Voxel count; fails (invalid input, "grid too large: NX x NY x NZ voxels") when the product
    // overflows 64 bits.
    Result<std::uint64_t> count() const;
    // Flat position of voxel (i, j, k): z fastest, x slowest.
    std::uint64_t index(std::uint64_t i, std::uint64_t j, std::uint64_t k) const { return (i * ny + j) * nz + k; }
};

// A box of voxels within a grid: the index of its first voxel along each axis, and its counts.
// Its voxels are the grid's own, centres and cells alike, wherever the window starts.
struct GridWindow {
    std::array<std::uint64_t, 3> first{0, 0, 0};
    GridDims dims;
};

// Per axis max(1, ceil(extent / voxel_size)), saturated into an unsigned 64-bit count (NaN and
// negative quotients give 0 before the max, quotients of 2^64 and above give 2^64 - 1).
GridDims grid_dims(const Bounds& bounds, double voxel_size);

// Centre of voxel index along one axis: (index + 0.5) * voxel_size + corner, in that order.
inline double voxel_centre(std::uint64_t index, double voxel_size, double corner) {
    return (static_cast<double>(index) + 0.5) * voxel_size + corner;
}

struct PhaseMap {
    std::vector<std::int32_t> grid;   // phase index per voxel, flat in GridDims::index order
    std::vector<std::string> phases;  // never empty; every index in grid is a position in it
    GridDims dims;
};

// Phase index at every voxel centre, with cells of side scale_m (voxel_size when absent).
// Internal fault "voxel_phase_map: voxel_size must be positive" unless voxel_size > 0, checked
// first. Fails only with lookup_entry's not-found error. Voxels whose phase cannot be chosen
// hold index 0.
Result<PhaseMap> voxel_phase_map(std::string_view name, const Bounds& bounds, double voxel_size,
                                 std::optional<double> scale_m);
// The same for the voxels of `window` only (map.dims is the window's); the caller keeps the window
// within the grid.
Result<PhaseMap> voxel_phase_map(std::string_view name, const Bounds& bounds, double voxel_size,
                                 std::optional<double> scale_m, const GridWindow& window);

// Property value at every voxel centre, sampled at scale_m (voxel_size when absent); 0.0 where
// sampling fails, everywhere when the entry does not exist. Internal faults, in this order, for
// an empty name, an empty property, and unless voxel_size > 0. The result never holds a failure.
Result<std::vector<double>> voxel_sample(std::string_view name, std::string_view property, const Bounds& bounds,
                                         double voxel_size, std::optional<double> scale_m);
// The same for the voxels of `window` only, flat in the window's GridDims::index order.
Result<std::vector<double>> voxel_sample(std::string_view name, std::string_view property, const Bounds& bounds,
                                         double voxel_size, std::optional<double> scale_m, const GridWindow& window);

}  // namespace corvalith::sample
