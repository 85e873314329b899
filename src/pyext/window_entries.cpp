// Entry points of grid windows: a box of voxel indices of a grid, sampled exactly as the whole
// grid samples those voxels, so that a large grid can be computed piece by piece, on many threads
// at once. The engine work runs without the interpreter lock.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/sample/grid_arrays.hpp"
#include "pyext/entries.hpp"
#include "pyext/grid_object.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/interpreter_lock.hpp"

namespace corvalith::ext {

namespace {

using facade::Signature;

sample::GridWindow window_of(const std::array<std::uint64_t, 3>& first, const std::array<std::uint64_t, 3>& counts) {
    return sample::GridWindow{first, sample::GridDims{counts[0], counts[1], counts[2]}};
}

constexpr const char* PROPERTY_GRID_WINDOW_PARAMS[] = {"name",  "property", "bounds", "voxel_size",
                                                       "first", "counts",   "scale_m"};
constexpr Signature PROPERTY_GRID_WINDOW{"property_grid_window", PROPERTY_GRID_WINDOW_PARAMS, 6};

CORVALITH_FASTCALL(property_grid_window) {
    return facade::guarded([&]() -> PyObject* {
        std::string name, property;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::array<std::uint64_t, 3> first{}, counts{};
        std::optional<double> scale_m;
        if (!facade::parse_arguments(PROPERTY_GRID_WINDOW, args, nargs, kwnames, name, property, bounds, voxel_size,
                                     first, counts, scale_m)) {
            return nullptr;
        }
        const sample::GridWindow window = window_of(first, counts);
        Result<std::vector<double>> values = facade::without_interpreter_lock([&] {
            return sample::property_grid("property_grid_window", name, property, bounds, voxel_size, scale_m, window);
        });
        if (!values) return facade::raise_failure(values.failure());
        return grid_object(std::move(*values), window.dims);
    });
}

constexpr const char* PHASE_GRID_WINDOW_PARAMS[] = {"name", "bounds", "voxel_size", "first", "counts", "scale_m"};
constexpr Signature PHASE_GRID_WINDOW{"phase_grid_window", PHASE_GRID_WINDOW_PARAMS, 5};

CORVALITH_FASTCALL(phase_grid_window) {
    return facade::guarded([&]() -> PyObject* {
        std::string name;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::array<std::uint64_t, 3> first{}, counts{};
        std::optional<double> scale_m;
        if (!facade::parse_arguments(PHASE_GRID_WINDOW, args, nargs, kwnames, name, bounds, voxel_size, first, counts,
                                     scale_m)) {
            return nullptr;
        }
        Result<sample::PhaseMap> map = facade::without_interpreter_lock([&] {
            return sample::phase_grid("phase_grid_window", name, bounds, voxel_size, scale_m, window_of(first, counts));
        });
        if (!map) return facade::raise_failure(map.failure());
        return phase_map_object(std::move(*map));
    });
}

}  // namespace

PyMethodDef property_grid_window_def = facade::fastcall_method("property_grid_window", property_grid_window,
    "property_grid_window(name, property, bounds, voxel_size, first, counts, scale_m=None)\n--\n\n"
    "The voxels first[0] .. first[0] + counts[0] - 1 (and so on per axis) of property_grid's grid\n"
    "over `bounds`, as a Grid of float64 of shape `counts`, equal to the whole grid's values at\n"
    "those voxels. Runs without the interpreter lock. Fails as property_grid does, and with\n"
    "ValueError for a window that is empty or reaches past the grid.");

PyMethodDef phase_grid_window_def = facade::fastcall_method("phase_grid_window", phase_grid_window,
    "phase_grid_window(name, bounds, voxel_size, first, counts, scale_m=None)\n--\n\n"
    "(grid, phase names) for a window of phase_grid's grid, as property_grid_window takes it:\n"
    "a Grid of uint32 of shape `counts`, equal to the whole grid's indices at those voxels.");

}  // namespace corvalith::ext
