// fourier_bake: validation, cell-centre sampling, the mean, the wave-number enumeration over
// half the frequency lattice, amplitude and phase, and truncation against the largest term.
#include "core/fourier/bake.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "core/fourier/transform.hpp"

namespace corvalith::fourier {
namespace {

constexpr double EPSILON = std::numeric_limits<double>::epsilon();

std::optional<Failure> validate(std::string_view entry_name, std::string_view property, const GridSize& grid_size,
                                 double truncate_threshold) {
    if (entry_name.empty()) return invalid_input("entry_name must not be empty");
    if (property.empty()) return invalid_input("property must not be empty");
    if (std::ranges::any_of(grid_size, [](std::uint64_t count) { return count == 0; })) {
        return invalid_input("grid_size must be non-zero in all dimensions");
    }
    if (!std::isfinite(truncate_threshold) || truncate_threshold < 0.0) {
        return invalid_input("truncate_threshold must be a non-negative finite value");
    }
    return std::nullopt;
}

// A flat or inverted axis (or a NaN corner) still spans epsilon, so steps stay positive.
std::array<double, 3> extents(const sample::Bounds& bounds) {
    std::array<double, 3> extent{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        extent[axis] = std::fmax(bounds.max[axis] - bounds.min[axis], EPSILON);
    }
    return extent;
}

struct Samples {
    std::vector<double> grid;  // x outermost, z innermost
    double mean = 0.0;
};

// Cell centres in x-major order; a failed sample is 0.0. The mean is the running sum in
// visiting order over the cell count.
Samples sample_cells(const sample::Bounds& bounds, const GridSize& grid_size, const std::array<double, 3>& extent,
                     const PointSampler& sampler) {
    const auto [nx, ny, nz] = grid_size;
    Samples samples;
    samples.grid.assign(checked_count(nx, ny, nz), 0.0);
    const double dx = extent[0] / static_cast<double>(nx);
    const double dy = extent[1] / static_cast<double>(ny);
    const double dz = extent[2] / static_cast<double>(nz);
    const double scale_m = std::min({dx, dy, dz});
    double sum = 0.0;
    std::size_t cell = 0;
    for (std::uint64_t ix = 0; ix < nx; ++ix) {
        const double x = bounds.min[0] + (static_cast<double>(ix) + 0.5) * dx;
        for (std::uint64_t iy = 0; iy < ny; ++iy) {
            const double y = bounds.min[1] + (static_cast<double>(iy) + 0.5) * dy;
            for (std::uint64_t iz = 0; iz < nz; ++iz) {
                const double z = bounds.min[2] + (static_cast<double>(iz) + 0.5) * dz;
                const Result<double> value = sampler({x, y, z}, scale_m);
                const double v = value ? *value : 0.0;
                samples.grid[cell++] = v;
                sum += v;
            }
        }
    }
    samples.mean = sum / static_cast<double>(samples.grid.size());
    return samples;
}

// The frequencies in baking order: one of each pair of opposite frequencies of a real field,
// (0, 0, 0) skipped, each loop ascending: n in [0, hx]; m in [-hy, hy] (from 0 when n = 0);
// l in [-hz, hz] (from 1 when n = m = 0).
template <class Visit>
void for_each_wave(const GridSize& grid_size, Visit visit) {
    const auto hx = static_cast<std::int64_t>(grid_size[0] / 2);
    const auto hy = static_cast<std::int64_t>(grid_size[1] / 2);
    const auto hz = static_cast<std::int64_t>(grid_size[2] / 2);
    for (std::int64_t n = 0; n <= hx; ++n) {
        for (std::int64_t m = n == 0 ? 0 : -hy; m <= hy; ++m) {
            for (std::int64_t l = n == 0 && m == 0 ? 1 : -hz; l <= hz; ++l) visit(n, m, l);
        }
    }
}

// Amplitudes are two-sided, so a cosine of amplitude A bakes to A. Every amplitude is needed
// for the largest, but a phase only for a term that is kept, so the terms are listed in two
// passes: amplitudes first, then the kept terms with their phases. A term is kept when its
// amplitude reaches the cutoff; a NaN amplitude never does, nor does it become the largest.
std::vector<FourierCoefficient> kept_terms(const HalfTransform& transform, const GridSize& grid_size,
                                           double truncate_threshold) {
    const double cells = static_cast<double>(checked_count(grid_size[0], grid_size[1], grid_size[2]));
    std::vector<double> amplitudes;
    double largest = 0.0;
    for_each_wave(grid_size, [&](std::int64_t n, std::int64_t m, std::int64_t l) {
        const Complex sum = transform.at(n, m, l);
        const double amplitude = 2.0 * std::sqrt(sum.im * sum.im + sum.re * sum.re) / cells;
        amplitudes.push_back(amplitude);
        if (amplitude > largest) largest = amplitude;
    });
    const double cutoff = largest > 0.0 ? truncate_threshold * largest : 0.0;
    std::vector<FourierCoefficient> kept;
    std::size_t index = 0;
    for_each_wave(grid_size, [&](std::int64_t n, std::int64_t m, std::int64_t l) {
        const double amplitude = amplitudes[index++];
        if (!(amplitude >= cutoff)) return;
        const Complex sum = transform.at(n, m, l);
        kept.push_back({amplitude, std::atan2(sum.im, sum.re), static_cast<std::int32_t>(n),
                        static_cast<std::int32_t>(m), static_cast<std::int32_t>(l)});
    });
    return kept;
}

}  // namespace

Result<FourierBake> fourier_bake(std::string_view entry_name, std::string_view property,
                                 const sample::Bounds& bounds, const GridSize& grid_size,
                                 double truncate_threshold, const PointSampler& sampler) {
    if (std::optional<Failure> invalid = validate(entry_name, property, grid_size, truncate_threshold)) {
        return *std::move(invalid);
    }
    // Wave numbers are 32-bit; an axis that long could never be held in memory anyway.
    constexpr auto LARGEST_WAVE = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (std::ranges::any_of(grid_size, [](std::uint64_t count) { return count / 2 > LARGEST_WAVE; })) {
        throw std::bad_alloc();
    }

    const std::array<double, 3> extent = extents(bounds);
    Samples samples = sample_cells(bounds, grid_size, extent, sampler);
    for (double& v : samples.grid) v -= samples.mean;

    const HalfTransform transform(samples.grid, grid_size);

    FourierBake bake;
    bake.property_name = std::string(property);
    bake.base_value = samples.mean;
    bake.domain_size_m = extent;
    bake.coefficients = kept_terms(transform, grid_size, truncate_threshold);
    bake.boundary_condition = "periodic";
    return bake;
}

}  // namespace corvalith::fourier
