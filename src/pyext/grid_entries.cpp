// Entry points of the grids as arrays: a property's values and the phase index at every voxel.
#include <optional>
#include <string>

#include "core/sample/grid_arrays.hpp"
#include "pyext/entries.hpp"
#include "pyext/grid_object.hpp"
#include "pyext/memory_check.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/interpreter_lock.hpp"

namespace corvalith::ext {

namespace {

using facade::Signature;

// Names in positional order; 4 matches the parameters before scale_m, the only one the docstring
// gives a default, which is parsed into an optional.
constexpr const char* PROPERTY_GRID_PARAMS[] = {"name", "property", "bounds", "voxel_size", "scale_m"};
constexpr Signature PROPERTY_GRID{"property_grid", PROPERTY_GRID_PARAMS, 4};

// Parses the arguments, checks memory before anything is allocated, samples with the interpreter
// lock released, then either raises the engine's failure or hands the flat vector to a Grid that
// takes it over without a copy.
CORVALITH_FASTCALL(property_grid) {
    return facade::guarded([&]() -> PyObject* {
        std::string name, property;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<double> scale_m;
        if (!facade::parse_arguments(PROPERTY_GRID, args, nargs, kwnames, name, property, bounds, voxel_size,
                                     scale_m)) {
            return nullptr;
        }
        // A non-positive voxel size skips the check and goes to the engine, whose failure is then
        // raised. Eight bytes per voxel match the float64 items of the returned grid.
        if (voxel_size > 0 && !grid_memory_suffices("property_grid", sample::grid_dims(bounds, voxel_size), sizeof(double))) {
            return nullptr;
        }
        // The lambda touches only C++ locals and no Python objects, so it can run without the
        // lock.
        Result<std::vector<double>> values = facade::without_interpreter_lock(
            [&] { return sample::property_grid(name, property, bounds, voxel_size, scale_m); });
        if (!values) return facade::raise_failure(values.failure());
        // Dims are recomputed from the same bounds and voxel size, so they describe the vector the
        // engine filled.
        return grid_object(std::move(*values), sample::grid_dims(bounds, voxel_size));
    });
}

constexpr const char* PHASE_GRID_PARAMS[] = {"name", "bounds", "voxel_size", "scale_m"};
constexpr Signature PHASE_GRID{"phase_grid", PHASE_GRID_PARAMS, 3};

CORVALITH_FASTCALL(phase_grid) {
    return facade::guarded([&]() -> PyObject* {
        std::string name;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<double> scale_m;
        if (!facade::parse_arguments(PHASE_GRID, args, nargs, kwnames, name, bounds, voxel_size, scale_m)) {
            return nullptr;
        }
        if (voxel_size > 0 &&
            !grid_memory_suffices("phase_grid", sample::grid_dims(bounds, voxel_size), sizeof(std::int32_t))) {
            return nullptr;
        }
        Result<sample::PhaseMap> map = facade::without_interpreter_lock(
            [&] { return sample::phase_grid(name, bounds, voxel_size, scale_m); });
        if (!map) return facade::raise_failure(map.failure());
        // Builds the (grid, phase names) tuple, with the grid taking over the map's indices.
        return phase_map_object(std::move(*map));
    });
}

}  // namespace

// The leading "signature\n--\n\n" block is the form from which Python reads the function's text
// signature.
PyMethodDef property_grid_def = facade::fastcall_method("property_grid", property_grid,
    "property_grid(name, property, bounds, voxel_size, scale_m=None)\n--\n\n"
    "The property at every voxel centre, sampled exactly as the volume exporters sample it, as a\n"
    "Grid of float64 of shape (nx, ny, nz): element [i, j, k] is voxel (x=i, y=j, z=k).\n"
    "`bounds` is ((x0, y0, z0), (x1, y1, z1)). An unknown entry, or a property that no voxel\n"
    "has, raises KeyError; a grid too large to hold raises MemoryError before it is allocated.");

PyMethodDef phase_grid_def = facade::fastcall_method("phase_grid", phase_grid,
    "phase_grid(name, bounds, voxel_size, scale_m=None)\n--\n\n"
    "(grid, phase names): the phase index at every voxel centre, chosen exactly as the mesh and\n"
    "volume exporters choose it, as a Grid of uint32 of shape (nx, ny, nz) indexed like\n"
    "property_grid's, and the names the indices refer to.");

}  // namespace corvalith::ext
