// Fourier baking: one property of one entry, sampled over a box, as a mean plus a truncated
// series of three-dimensional Fourier terms that treats the box as one period on every axis.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/sample/grid.hpp"
#include "core/sample/point.hpp"

namespace corvalith::fourier {

struct FourierCoefficient {
    double amplitude = 0.0;
    double phase = 0.0;  // radians, in [-pi, pi]
    std::int32_t n = 0, m = 0, l = 0;  // wave numbers along x, y, z
};

struct FourierBake {
    std::string property_name;
    double base_value = 0.0;
    std::array<double, 3> domain_size_m{};
    std::vector<FourierCoefficient> coefficients;
    std::string boundary_condition;
};

// Cells along x, y, z.
using GridSize = std::array<std::uint64_t, 3>;

// The property at a cell centre for a sampling scale; a failure counts as 0.0.
using PointSampler = std::function<Result<double>(const sample::Point& at, double scale_m)>;

// Samples the cell centres through `sampler` and returns the mean and the terms whose amplitude
// reaches truncate_threshold times the largest. Fails (invalid input) for an empty name or
// property, a zero grid count, or a threshold that is negative, NaN or infinite. Throws TooLarge
// ("grid too large: NX x NY x NZ voxels") when the grid is too large to hold.
Result<FourierBake> fourier_bake(std::string_view entry_name, std::string_view property,
                                 const sample::Bounds& bounds, const GridSize& grid_size,
                                 double truncate_threshold, const PointSampler& sampler);

}  // namespace corvalith::fourier
