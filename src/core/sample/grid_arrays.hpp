// Voxel grids handed out whole, as arrays: the exporters' phase map and property grid behind the
// checks a public entry point makes first (a failure, not an internal fault or a grid of zeros),
// and a refusal of grids too large to hold, made before anything is allocated.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::sample {

// Throws TooLarge ("<origin>: a grid of NX x NY x NZ voxels cannot be held in memory (...)") when
// the grid's bytes overflow or exceed the machine's physical memory: an allocation that the
// system would grant lazily and then fail to back is refused up front.
void require_grid_fits(std::string_view origin, const GridDims& dims, std::size_t bytes_per_voxel);

// voxel_sample's values, after these failures: invalid input "property_grid: name must be
// non-empty", "property_grid: property must be non-empty", "property_grid: voxel_size must be
// positive" (NaN included); lookup_entry's not found; and, not found, the sampler's own failure
// when no voxel at all can be sampled (a property the entry lacks). Throws TooLarge.
Result<std::vector<double>> property_grid(std::string_view name, std::string_view property, const Bounds& bounds,
                                          double voxel_size, std::optional<double> scale_m);

// voxel_phase_map's map, after the invalid-input failures "phase_grid: name must be non-empty"
// and "phase_grid: voxel_size must be positive". Throws TooLarge.
Result<PhaseMap> phase_grid(std::string_view name, const Bounds& bounds, double voxel_size,
                            std::optional<double> scale_m);

// The same two for the voxels of `window` only, with the same failures (naming `origin`), and
// first the invalid input "<origin>: window must hold at least one voxel and lie within the grid
// of NX x NY x NZ voxels". Their values equal the whole grid's at the same voxels.
Result<std::vector<double>> property_grid(std::string_view origin, std::string_view name, std::string_view property,
                                          const Bounds& bounds, double voxel_size, std::optional<double> scale_m,
                                          const GridWindow& window);
Result<PhaseMap> phase_grid(std::string_view origin, std::string_view name, const Bounds& bounds, double voxel_size,
                            std::optional<double> scale_m, const GridWindow& window);

}  // namespace corvalith::sample
