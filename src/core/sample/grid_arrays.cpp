// Whole grids for the companion module: argument checks, the memory check and the sampling
// failure that would otherwise come back as a grid of zeros.
#include "core/sample/grid_arrays.hpp"

#if defined(_WIN32)
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <limits>

#include "core/common/too_large.hpp"
#include "core/sample/lookup.hpp"
#include "core/sample/prepared.hpp"

namespace corvalith::sample {

namespace {

// The machine's physical memory, or the largest count when the system does not say.
std::uint64_t physical_memory_bytes() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : std::numeric_limits<std::uint64_t>::max();
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::uint64_t>::max();
    const auto total = static_cast<std::uint64_t>(pages);
    const auto size = static_cast<std::uint64_t>(page_size);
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
    const Result<std::uint64_t> count = dims.count();
    if (!count || *count > largest / bytes_per_voxel) {
        too_large(origin, dims, "more than " + std::to_string(largest) + " bytes");
    }
    const std::uint64_t needed = *count * bytes_per_voxel;
    const std::uint64_t installed = physical_memory_bytes();
    if (needed > installed || needed > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        too_large(origin, dims,
                  std::to_string(needed) + " bytes needed, " + std::to_string(installed) + " bytes installed");
    }
}

Result<std::vector<double>> property_grid(std::string_view name, std::string_view property, const Bounds& bounds,
                                          double voxel_size, std::optional<double> scale_m) {
    if (name.empty()) return invalid_input("property_grid: name must be non-empty");
    if (property.empty()) return invalid_input("property_grid: property must be non-empty");
    if (!(voxel_size > 0)) return invalid_input("property_grid: voxel_size must be positive");
    const GridDims dims = grid_dims(bounds, voxel_size);
    require_grid_fits("property_grid", dims, sizeof(double));

    const Result<json::Value> entry = lookup_entry(name);
    if (!entry) return entry.failure();
    const PreparedSampler sampler(*entry, property, scale_m.value_or(voxel_size));
    if (std::optional<Failure> failure = sampler.failure_everywhere()) return std::move(*failure);
    // The exporters' own sampler, so that the values are theirs exactly.
    return voxel_sample(name, property, bounds, voxel_size, scale_m);
}

Result<PhaseMap> phase_grid(std::string_view name, const Bounds& bounds, double voxel_size,
                            std::optional<double> scale_m) {
    if (name.empty()) return invalid_input("phase_grid: name must be non-empty");
    if (!(voxel_size > 0)) return invalid_input("phase_grid: voxel_size must be positive");
    const GridDims dims = grid_dims(bounds, voxel_size);
    require_grid_fits("phase_grid", dims, sizeof(std::int32_t));
    return voxel_phase_map(name, bounds, voxel_size, scale_m);
}

}  // namespace corvalith::sample
