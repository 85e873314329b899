// The array object of the companion module: a voxel grid that Python owns, shown through the
// buffer protocol as a C-contiguous (nx, ny, nz) array, so that numpy takes it without a copy
// and grid[i, j, k] is the voxel at x index i, y index j, z index k.
#pragma once

#include <cstdint>
#include <vector>

#include "core/sample/grid.hpp"
#include "pyfacade/python.hpp"

namespace corvalith::ext {

// Creates the type once and adds it to the module as "Grid"; false with an exception set.
bool add_grid_type(PyObject* module);

// New grid objects that take over the engine's flat grids (no copy). Phase indices are never
// negative, so their int32 storage is shown as uint32. nullptr with an exception set.
PyObject* grid_object(std::vector<double>&& values, const sample::GridDims& dims);
PyObject* grid_object(std::vector<std::int32_t>&& indices, const sample::GridDims& dims);

// (grid, phase names) for a phase map, the grid taking over the map's indices.
PyObject* phase_map_object(sample::PhaseMap&& map);

}  // namespace corvalith::ext
