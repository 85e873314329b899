// Voxel grid dimensions and the two grid operations of the exporters: the phase map and the
// property grid. Work that is the same for every voxel (the entry, its prepared phase fractions,
// the per-axis centres and cell indices) is done once per call.
#include "core/sample/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "core/common/fault.hpp"
#include "core/common/platform.hpp"
#include "core/common/progress.hpp"
#include "core/common/too_large.hpp"
#include "core/sample/cell_hash.hpp"
#include "core/sample/lookup.hpp"
#include "core/sample/point.hpp"
#include "core/sample/prepared.hpp"
#include "core/sample/voronoi.hpp"

namespace corvalith::sample {
namespace {

std::uint64_t axis_count(double low, double high, double voxel_size) {
    const double cells = std::ceil((high - low) / voxel_size);
    // Saturate before converting: an out-of-range double-to-integer conversion is undefined.
    constexpr double two_pow_64 = 18446744073709551616.0;
    std::uint64_t count = 0;
    if (cells >= two_pow_64) count = std::numeric_limits<std::uint64_t>::max();
    else if (cells > 0) count = static_cast<std::uint64_t>(cells);
    return std::max<std::uint64_t>(count, 1);
}

// A zero-filled flat grid, or TooLarge when it cannot be held (see grid.hpp).
template <class T>
std::vector<T> zeroed_grid(const GridDims& dims) {
    const Result<std::uint64_t> count = dims.count();
    if (!count || *count > std::vector<T>().max_size()) {
        throw TooLarge(grid_too_large_message(dims.nx, dims.ny, dims.nz));
    }
    try {
        return std::vector<T>(static_cast<std::size_t>(*count));
    } catch (const std::bad_alloc&) {
        throw TooLarge(grid_too_large_message(dims.nx, dims.ny, dims.nz));
    }
}

// Centres of the voxels first .. first + count - 1 along one axis, computed once instead of once
// per voxel, from their indices in the whole grid.
std::vector<double> axis_centres(std::uint64_t first, std::uint64_t count, double voxel_size, double corner) {
    std::vector<double> centres(static_cast<std::size_t>(count));
    for (std::uint64_t index = 0; index < count; ++index) {
        centres[index] = voxel_centre(first + index, voxel_size, corner);
    }
    return centres;
}

std::vector<std::int64_t> axis_cells(const std::vector<double>& centres, double cell) {
    std::vector<std::int64_t> cells(centres.size());
    std::transform(centres.begin(), centres.end(), cells.begin(),
                   [cell](double centre) { return cell_index(centre, cell); });
    return cells;
}

// Every member name of "phase_volume_fractions", numeric or not, in member order; empty when
// the entry has no such object.
std::vector<std::string> phase_list(const json::Value& entry) {
    std::vector<std::string> phases;
    const json::Object* members = entry.object_if();
    const json::Value* fractions = members == nullptr ? nullptr : members->find("phase_volume_fractions");
    if (const json::Object* object = fractions == nullptr ? nullptr : fractions->object_if()) {
        for (const json::Member& member : *object) phases.push_back(member.key);
    }
    return phases;
}

// Calls store(voxel, phase) for every voxel in flat order, with the position in
// `fractions.names` of the phase picked for the cell (of side `cell`) holding the voxel's centre.
// A cell spans runs of voxels on every axis, so a cell is hashed and picked once per run of z
// voxels and a row of z once per run of y rows; when cells span several x planes, the rows of a
// whole plane are kept and worked out once per run of x planes.
template <class Store>
void pick_phases(const GridWindow& window, const Bounds& bounds, double voxel_size, double cell,
                 const PhaseFractions& fractions, Store&& store) {
    const auto cells_along = [&](std::size_t axis, std::uint64_t count) {
        return axis_cells(axis_centres(window.first[axis], count, voxel_size, bounds.min[axis]), cell);
    };
    const std::vector<std::int64_t> xs = cells_along(0, window.dims.nx);
    const std::vector<std::int64_t> ys = cells_along(1, window.dims.ny);
    const std::vector<std::int64_t> zs = cells_along(2, window.dims.nz);
    const std::size_t nz = zs.size();
    // Only planes that share their cells with the next one are worth keeping; otherwise one row
    // is, and the buffer stays small beside the grid.
    const bool x_runs = std::adjacent_find(xs.begin(), xs.end()) != xs.end();
    std::vector<std::size_t> rows((x_runs ? ys.size() : 1) * nz);
    const auto row_at = [&](std::size_t j) { return rows.data() + (x_runs ? j * nz : 0); };
    std::size_t voxel = 0;
    progress::Ticker ticker(xs.size() * ys.size() * nz);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const bool new_cells = i == 0 || xs[i] != xs[i - 1];
        // FNV-1a runs byte by byte, so the hash state after x (and after x, y) serves every cell behind it.
        const std::uint64_t after_x = fnv1a_append(FNV_OFFSET_BASIS, xs[i]);
        for (std::size_t j = 0; j < ys.size(); ++j) {
            ticker.advance(voxel);
            std::size_t* const row = row_at(j);
            if (!x_runs || new_cells) {
                if (j > 0 && ys[j] == ys[j - 1]) {
                    // The same cells as the row before, which a single row buffer still holds.
                    if (x_runs) std::copy(row - nz, row, row);
                } else {
                    const std::uint64_t after_y = fnv1a_append(after_x, ys[j]);
                    for (std::size_t k = 0; k < nz; ++k) {
                        row[k] = k > 0 && zs[k] == zs[k - 1] ? row[k - 1] : fractions.pick(fnv1a_append(after_y, zs[k]));
                    }
                }
            }
            for (std::size_t k = 0; k < nz; ++k) store(voxel++, row[k]);
        }
    }
}

// Fills map.grid with the phase of every voxel. When the entry's fractions cannot choose a phase
// every per-voxel choice would fail alike, so the grid keeps its zeros.
void fill_phases(PhaseMap& map, const json::Value& entry, const Bounds& bounds, double voxel_size, double cell,
                 const GridWindow& window) {
    const Result<PhaseFractions> fractions = prepare_phase_fractions(entry);
    if (!fractions) return;

    // Position in the phase list of each phase that can be chosen (0 should one be missing).
    std::vector<std::int32_t> positions;
    for (const std::string& name : fractions->names) {
        const auto found = std::lower_bound(map.phases.begin(), map.phases.end(), name);
        const bool listed = found != map.phases.end() && *found == name;
        positions.push_back(listed ? static_cast<std::int32_t>(found - map.phases.begin()) : 0);
    }
    pick_phases(window, bounds, voxel_size, cell, *fractions,
                [&](std::size_t voxel, std::size_t phase) { map.grid[voxel] = positions[phase]; });
}

// The values of an entry sampled phase by phase: each voxel takes its phase's value, 0.0 for a
// phase without one, as sampling voxel by voxel would give.
void fill_phase_values(std::vector<double>& values, const GridWindow& window, const Bounds& bounds,
                       double voxel_size, const CellPhases& phases) {
    std::vector<double> by_phase;
    for (const Result<double>& value : phases.values) by_phase.push_back(value ? *value : 0.0);
    pick_phases(window, bounds, voxel_size, phases.cell, phases.fractions,
                [&](std::size_t voxel, std::size_t phase) { values[voxel] = by_phase[phase]; });
}

}  // namespace

Result<std::uint64_t> GridDims::count() const {
    const std::optional<std::uint64_t> plane = platform::checked_multiply(nx, ny);
    const std::optional<std::uint64_t> count = plane ? platform::checked_multiply(*plane, nz) : std::nullopt;
    if (!count) {
        return invalid_input(grid_too_large_message(nx, ny, nz));
    }
    return *count;
}

GridDims grid_dims(const Bounds& bounds, double voxel_size) {
    return {axis_count(bounds.min[0], bounds.max[0], voxel_size), axis_count(bounds.min[1], bounds.max[1], voxel_size),
            axis_count(bounds.min[2], bounds.max[2], voxel_size)};
}

Result<PhaseMap> voxel_phase_map(std::string_view name, const Bounds& bounds, double voxel_size,
                                 std::optional<double> scale_m) {
    // grid_dims counts one voxel per axis for a size that is not positive, so the full window is
    // harmless to build here; the window overload refuses such a size before sampling anything.
    return voxel_phase_map(name, bounds, voxel_size, scale_m, GridWindow{{0, 0, 0}, grid_dims(bounds, voxel_size)});
}

Result<PhaseMap> voxel_phase_map(std::string_view name, const Bounds& bounds, double voxel_size,
                                 std::optional<double> scale_m, const GridWindow& window) {
    if (!(voxel_size > 0)) CORVALITH_FAULT("voxel_phase_map: voxel_size must be positive");
    Result<json::Value> entry = lookup_entry(name);
    if (!entry) return std::move(entry).failure();

    PhaseMap map;
    map.dims = window.dims;
    map.grid = zeroed_grid<std::int32_t>(map.dims);
    map.phases = phase_list(*entry);
    // A single phase needs no choice: every index stays 0. The cell is scale_m as passed, unchecked.
    if (map.phases.size() > 1) fill_phases(map, *entry, bounds, voxel_size, scale_m.value_or(voxel_size), window);
    if (map.phases.empty()) map.phases.emplace_back(name);
    return map;
}

Result<std::vector<double>> voxel_sample(std::string_view name, std::string_view property, const Bounds& bounds,
                                         double voxel_size, std::optional<double> scale_m) {
    return voxel_sample(name, property, bounds, voxel_size, scale_m,
                        GridWindow{{0, 0, 0}, grid_dims(bounds, voxel_size)});
}

Result<std::vector<double>> voxel_sample(std::string_view name, std::string_view property, const Bounds& bounds,
                                         double voxel_size, std::optional<double> scale_m, const GridWindow& window) {
    if (name.empty()) CORVALITH_FAULT("voxel_sample: name must be non-empty");
    if (property.empty()) CORVALITH_FAULT("voxel_sample: property must be non-empty");
    if (!(voxel_size > 0)) CORVALITH_FAULT("voxel_sample: voxel_size must be positive");

    std::vector<double> values = zeroed_grid<double>(window.dims);
    // The registry cannot change during the call, so one lookup stands for one per voxel; a
    // missing entry leaves every voxel at 0.0, as its per-voxel failures would.
    const Result<json::Value> entry = lookup_entry(name);
    if (!entry) return values;

    // One scale serves every voxel, so how the entry is sampled is decided once.
    const PreparedSampler sampler(*entry, property, scale_m.value_or(voxel_size));
    if (const CellPhases* phases = sampler.cell_phases()) {
        fill_phase_values(values, window, bounds, voxel_size, *phases);
    } else if (const Result<double> value = sampler.at(Point{0.0, 0.0, 0.0})) {
        // The result does not depend on the point: one value for every voxel.
        std::fill(values.begin(), values.end(), *value);
    }
    return values;
}

}  // namespace corvalith::sample
