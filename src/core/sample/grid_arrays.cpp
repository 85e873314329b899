// Whole grids for the companion module: argument checks, the memory check and the sampling
// failure that would otherwise come back as a grid of zeros.
#include "core/sample/grid_arrays.hpp"

#if defined(_WIN32)
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/common/too_large.hpp"
#include "core/sample/lookup.hpp"
#include "core/sample/prepared.hpp"

namespace corvalith::sample {

namespace {

// The machine's physical memory, or the largest count when the system does not say.
std::uint64_t physical_memory_bytes() {
#if defined(_WIN32)
    // GlobalMemoryStatusEx needs dwLength set to the structure's size before the call. If the call
    // fails, the result is the largest count, so the memory check never refuses on that ground.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : std::numeric_limits<std::uint64_t>::max();
#else
    // Physical memory is page count times page size. sysconf reports -1 when it cannot say, and
    // either value being non-positive gives the largest count.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::uint64_t>::max();
    const auto total = static_cast<std::uint64_t>(pages);
    const auto size = static_cast<std::uint64_t>(page_size);
    // This saturates instead of wrapping, because more than max / size pages would overflow the
    // product. For example, 1048576 pages of 4096 bytes give 4294967296 bytes.
    return total > std::numeric_limits<std::uint64_t>::max() / size ? std::numeric_limits<std::uint64_t>::max()
                                                                    : total * size;
#endif
}

[[noreturn]] void too_large(std::string_view origin, const GridDims& dims, const std::string& why) {
    throw TooLarge(std::string(origin) + ": a grid of " + std::to_string(dims.nx) + " x " + std::to_string(dims.ny) +
                       " x " + std::to_string(dims.nz) + " voxels cannot be held in memory (" + why + ")");
}

}  // namespace

void require_grid_fits(std::string_view origin, const GridDims& dims, std::size_t bytes_per_voxel) {
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    // count() fails when nx * ny * nz overflows 64 bits. That case and a byte total above 2^64 - 1
    // share one reason. The test divides, so the product below cannot wrap, and bytes_per_voxel
    // must be nonzero.
    const Result<std::uint64_t> count = dims.count();
    if (!count || *count > largest / bytes_per_voxel) {
        too_large(origin, dims, "more than " + std::to_string(largest) + " bytes");
    }
    const std::uint64_t needed = *count * bytes_per_voxel;
    const std::uint64_t installed = physical_memory_bytes();
    // The grid is refused when its bytes exceed installed memory or the largest ptrdiff_t. For
    // example, 1000 x 1000 x 1000 doubles need 8000000000 bytes: a 64-bit build accepts them with
    // 16 GiB installed but refuses them with 4 GiB.
    if (needed > installed || needed > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        too_large(origin, dims,
                  std::to_string(needed) + " bytes needed, " + std::to_string(installed) + " bytes installed");
    }
}

namespace {

// The failure for a window that is empty or reaches past the grid, if it does.
std::optional<Failure> window_outside(std::string_view origin, const GridDims& grid, const GridWindow& window) {
    // On each axis the window needs a nonzero count, a first index no greater than the grid size,
    // and a count that fits after that index. For example, nx = 10, first = 8, count = 3 fails
    // because 3 > 10 - 8.
    const std::array<std::uint64_t, 3> sizes{grid.nx, grid.ny, grid.nz};
    const std::array<std::uint64_t, 3> counts{window.dims.nx, window.dims.ny, window.dims.nz};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // Written so that no sum can wrap: first <= size and count <= size - first.
        const bool inside = counts[axis] > 0 && window.first[axis] <= sizes[axis] &&
                            counts[axis] <= sizes[axis] - window.first[axis];
        if (!inside) {
            return invalid_input(std::string(origin) + ": window must hold at least one voxel and lie within the grid of " +
                                 std::to_string(grid.nx) + " x " + std::to_string(grid.ny) + " x " +
                                 std::to_string(grid.nz) + " voxels");
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<double>> property_grid(std::string_view name, std::string_view property, const Bounds& bounds,
                                          double voxel_size, std::optional<double> scale_m) {
    // The whole grid is passed as a window at the origin. grid_dims may see a non-positive
    // voxel_size here, but the checks in the callee reject it before the window is used.
    return property_grid("property_grid", name, property, bounds, voxel_size, scale_m,
                         GridWindow{{0, 0, 0}, grid_dims(bounds, voxel_size)});
}

Result<std::vector<double>> property_grid(std::string_view origin, std::string_view name, std::string_view property,
                                          const Bounds& bounds, double voxel_size, std::optional<double> scale_m,
                                          const GridWindow& window) {
    const std::string at(origin);
    if (name.empty()) return invalid_input(at + ": name must be non-empty");
    if (property.empty()) return invalid_input(at + ": property must be non-empty");
    if (!(voxel_size > 0)) return invalid_input(at + ": voxel_size must be positive");
    // The window is checked against the grid that bounds and voxel_size give, so voxel_size must
    // already be known positive. A window failure is reported before the memory check runs.
    if (std::optional<Failure> outside = window_outside(origin, grid_dims(bounds, voxel_size), window)) {
        return std::move(*outside);
    }
    // Only the window's voxels are allocated, so only they are counted. This throws before the
    // entry is looked up or any voxel is sampled.
    require_grid_fits(origin, window.dims, sizeof(double));

    const Result<json::Value> entry = lookup_entry(name);
    if (!entry) return entry.failure();
    // An absent scale means sampling at the voxel size, as voxel_sample does. This sampler exists
    // only to spot a failure shared by every point, which voxel_sample would turn into a grid of
    // zeros.
    const PreparedSampler sampler(*entry, property, scale_m.value_or(voxel_size));
    if (std::optional<Failure> failure = sampler.failure_everywhere()) return std::move(*failure);
    // The exporters' own sampler, so that the values are theirs exactly.
    return voxel_sample(name, property, bounds, voxel_size, scale_m, window);
}

Result<PhaseMap> phase_grid(std::string_view name, const Bounds& bounds, double voxel_size,
                            std::optional<double> scale_m) {
    return phase_grid("phase_grid", name, bounds, voxel_size, scale_m,
                      GridWindow{{0, 0, 0}, grid_dims(bounds, voxel_size)});
}

Result<PhaseMap> phase_grid(std::string_view origin, std::string_view name, const Bounds& bounds, double voxel_size,
                            std::optional<double> scale_m, const GridWindow& window) {
    const std::string at(origin);
    if (name.empty()) return invalid_input(at + ": name must be non-empty");
    if (!(voxel_size > 0)) return invalid_input(at + ": voxel_size must be positive");
    if (std::optional<Failure> outside = window_outside(origin, grid_dims(bounds, voxel_size), window)) {
        return std::move(*outside);
    }
    // Only the 32-bit index per voxel is counted, not the list of phase names.
    require_grid_fits(origin, window.dims, sizeof(std::int32_t));
    // voxel_size is known positive here, so voxel_phase_map's internal fault cannot arise. Its
    // only remaining failure is the entry not being found.
    return voxel_phase_map(name, bounds, voxel_size, scale_m, window);
}

}  // namespace corvalith::sample
