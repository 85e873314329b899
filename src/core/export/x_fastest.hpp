// The point order of the volume files: x fastest, then y, then z. Grids are stored with z
// fastest, so the volume writers walk them through a transpose, a block of planes at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/common/progress.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

constexpr std::uint64_t VOXEL_TILE = 16;

// Calls visit(file position, flat grid index) for every voxel of the z planes [z_begin, z_end)
// (all of them by default), in an order of its own: square tiles of x and z, so that the grid's z
// runs and the file's x runs a tile touches both stay in cache. Walking the grid in file order
// instead would touch a new memory page at every step.
template <class Visit>
void for_each_voxel_tiled(const sample::GridDims& dims, Visit&& visit, std::uint64_t z_begin = 0,
                          std::uint64_t z_end = UINT64_MAX) {
    constexpr std::uint64_t TILE = VOXEL_TILE;
    const std::uint64_t plane = dims.nx * dims.ny;
    const std::uint64_t z_stop = std::min(z_end, dims.nz);
    for (std::uint64_t y = 0; y < dims.ny; ++y) {
        for (std::uint64_t x0 = 0; x0 < dims.nx; x0 += TILE) {
            const std::uint64_t x_end = std::min(dims.nx, x0 + TILE);
            for (std::uint64_t z0 = z_begin; z0 < z_stop; z0 += TILE) {
                const std::uint64_t z_end = std::min(z_stop, z0 + TILE);
                for (std::uint64_t x = x0; x < x_end; ++x) {
                    for (std::uint64_t z = z0; z < z_end; ++z) visit(x + dims.nx * y + plane * z, dims.index(x, y, z));
                }
            }
        }
    }
}

// Calls emit_rows(first, count) for the grid's values in file order, a block of z planes at a
// time: `count` values from `first`, whole rows of x, in file order. The block is put in file
// order in a buffer, so the walk holds a few planes besides the grid, never a second grid.
template <class T, class EmitRows>
void for_each_block_in_file_order(const sample::GridDims& dims, const std::vector<T>& grid, EmitRows&& emit_rows) {
    const std::uint64_t plane = dims.nx * dims.ny;
    std::vector<T> block(static_cast<std::size_t>(std::min(VOXEL_TILE, dims.nz) * plane));
    progress::Ticker ticker(dims.nz);
    for (std::uint64_t z0 = 0; z0 < dims.nz; z0 += VOXEL_TILE) {
        const std::uint64_t z_end = std::min(dims.nz, z0 + VOXEL_TILE);
        const std::uint64_t first = z0 * plane;
        for_each_voxel_tiled(
            dims, [&](std::uint64_t position, std::uint64_t voxel) { block[position - first] = grid[voxel]; }, z0,
            z_end);
        emit_rows(block.data(), static_cast<std::size_t>((z_end - z0) * plane));
        ticker.advance(z_end);
    }
}

// Calls emit(value) for the grid's values in file order.
template <class T, class Emit>
void for_each_in_file_order(const sample::GridDims& dims, const std::vector<T>& grid, Emit&& emit) {
    for_each_block_in_file_order(dims, grid, [&](const T* first, std::size_t count) {
        for (std::size_t at = 0; at < count; ++at) emit(first[at]);
    });
}

}  // namespace corvalith::exporting
