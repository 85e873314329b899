// The voxel grid over an axis-aligned box, and the phase map and property grid built on it.
// Grids are flat arrays in [i][j][k] order (x outermost, z innermost) with an index helper.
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

    // Voxel count; fails (invalid input) when the product overflows.
    Result<std::uint64_t> count() const;
    // Flat position of voxel (i, j, k): z fastest, x slowest.
    std::uint64_t index(std::uint64_t i, std::uint64_t j, std::uint64_t k) const { return (i * ny + j) * nz + k; }
};

// Per axis max(1, ceil(extent / voxel_size)), saturated into an unsigned 64-bit count.
GridDims grid_dims(const Bounds& bounds, double voxel_size);

// Centre of voxel index along one axis: (index + 0.5) * voxel_size + corner, in that order.
inline double voxel_centre(std::uint64_t index, double voxel_size, double corner) {
    return (static_cast<double>(index) + 0.5) * voxel_size + corner;
}

struct PhaseMap {
    std::vector<std::int32_t> grid;  // phase index per voxel, flat in GridDims::index order
    std::vector<std::string> phases;  // never empty
    GridDims dims;
};

// Phase index at every voxel centre. Internal fault unless voxel_size > 0. Fails with the lookup's
// not-found error, or with a failure when the grid is too large to hold in memory.
Result<PhaseMap> voxel_phase_map(std::string_view name, const Bounds& bounds, double voxel_size,
                                 std::optional<double> scale_m);

// Property value at every voxel centre (0.0 where sampling fails). Internal faults for an empty
// name or property and unless voxel_size > 0; fails only when the grid is too large.
Result<std::vector<double>> voxel_sample(std::string_view name, std::string_view property, const Bounds& bounds,
                                         double voxel_size, std::optional<double> scale_m);

}  // namespace corvalith::sample
