// The point order of the volume files: x fastest, then y, then z. Grids are stored with z
// fastest, so the volume writers walk them through a transpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/sample/grid.hpp"

namespace corvalith::exporting {

// Calls visit(file position, flat grid index) for every voxel, in an order of its own: square
// tiles of x and z, so that the grid's z runs and the file's x runs a tile touches both stay in
// cache. Walking the grid in file order instead would touch a new memory page at every step.
template <class Visit>
void for_each_voxel_tiled(const sample::GridDims& dims, Visit&& visit) {
    constexpr std::uint64_t TILE = 16;
    const std::uint64_t plane = dims.nx * dims.ny;
    for (std::uint64_t y = 0; y < dims.ny; ++y) {
        for (std::uint64_t x0 = 0; x0 < dims.nx; x0 += TILE) {
            const std::uint64_t x_end = std::min(dims.nx, x0 + TILE);
            for (std::uint64_t z0 = 0; z0 < dims.nz; z0 += TILE) {
                const std::uint64_t z_end = std::min(dims.nz, z0 + TILE);
                for (std::uint64_t x = x0; x < x_end; ++x) {
                    for (std::uint64_t z = z0; z < z_end; ++z) visit(x + dims.nx * y + plane * z, dims.index(x, y, z));
                }
            }
        }
    }
}

// The grid's values in file order.
template <class T>
std::vector<T> in_x_fastest_order(const sample::GridDims& dims, const std::vector<T>& grid) {
    std::vector<T> ordered(grid.size());
    for_each_voxel_tiled(dims, [&](std::uint64_t position, std::uint64_t voxel) { ordered[position] = grid[voxel]; });
    return ordered;
}

}  // namespace corvalith::exporting
