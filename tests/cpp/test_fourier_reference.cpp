// The fast transform of fourier_bake against a plain direct sum, one sine and cosine
// per cell and frequency, on several grids and fields: same base, same terms kept, and each
// term's complex value equal to 1e-9 of the largest amplitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/fourier/bake.hpp"

namespace corvalith::fourier {
namespace {

using Field = double (*)(const sample::Point&);

// The bake as a direct sum over every cell for every term, written for clarity only.
FourierBake direct_bake(const sample::Bounds& box, const GridSize& grid, double threshold, Field f) {
    const auto [nx, ny, nz] = grid;
    // Each extent is floored at 2^-52, so a flat or inverted axis still has a positive size.
    const double ex = std::max(box.max[0] - box.min[0], 2.220446049250313e-16);
    const double ey = std::max(box.max[1] - box.min[1], 2.220446049250313e-16);
    const double ez = std::max(box.max[2] - box.min[2], 2.220446049250313e-16);
    const double dx = ex / nx, dy = ey / ny, dz = ez / nz;
    std::vector<double> v;
    double sum = 0.0;
    // x is outermost and z innermost, so cell (ix, iy, iz) sits at v[(ix·ny + iy)·nz + iz], the
    // order the running counter of the inner sum follows.
    for (std::uint64_t ix = 0; ix < nx; ++ix)
        for (std::uint64_t iy = 0; iy < ny; ++iy)
            for (std::uint64_t iz = 0; iz < nz; ++iz) {
                v.push_back(
                    f({box.min[0] + (ix + 0.5) * dx, box.min[1] + (iy + 0.5) * dy, box.min[2] + (iz + 0.5) * dz}));
                sum += v.back();
            }
    const double cells = static_cast<double>(nx * ny * nz);
    // The base is the plain mean, subtracted so each term is summed over zero-mean values.
    const double base = sum / cells;
    for (double& x : v) x -= base;

    // Integer halving: 3 gives 1, 4 gives 2, 1 gives 0, so a single-cell axis has only frequency
    // 0.
    const int hx = int(nx / 2), hy = int(ny / 2), hz = int(nz / 2);
    std::vector<FourierCoefficient> terms;
    double largest = 0.0;
    // The constant term and the mirror twin of each listed term are skipped, as in the bake's
    // enumeration.
    for (int n = 0; n <= hx; ++n)
        for (int m = n == 0 ? 0 : -hy; m <= hy; ++m)
            for (int l = n == 0 && m == 0 ? 1 : -hz; l <= hz; ++l) {
                double re = 0.0, im = 0.0;
                std::size_t cell = 0;
                for (std::uint64_t ix = 0; ix < nx; ++ix)
                    for (std::uint64_t iy = 0; iy < ny; ++iy)
                        for (std::uint64_t iz = 0; iz < nz; ++iz) {
                            // 6.283185307179586 is 2π; the minus sign makes this the forward
                            // transform exp(-2πi(n·ix/nx + m·iy/ny + l·iz/nz)).
                            const double theta = -6.283185307179586 * (double(iy) * m / double(ny) +
                                                                        double(ix) * n / double(nx) +
                                                                        double(iz) * l / double(nz));
                            re += v[cell] * std::cos(theta);
                            im += v[cell] * std::sin(theta);
                            ++cell;
                        }
                // The factor 2 folds in the unlisted twin, the complex conjugate for real samples;
                // dividing by the cell count turns the sum into an average.
                const double amplitude = 2.0 * std::sqrt(im * im + re * re) / cells;
                terms.push_back({amplitude, std::atan2(im, re), n, m, l});
                if (amplitude > largest) largest = amplitude;
            }
    // With every amplitude 0, as for the constant field, the cutoff is 0 and all terms stay at
    // amplitude 0.
    const double cutoff = largest > 0.0 ? threshold * largest : 0.0;
    // Negating >= drops NaN amplitudes along with those below the cutoff.
    std::erase_if(terms, [cutoff](const FourierCoefficient& t) { return !(t.amplitude >= cutoff); });
    return {"p", base, {ex, ey, ez}, terms, "periodic"};
}

double scrambled(const sample::Point& p) {
    const double s = std::sin(12.9898 * p[0] + 78.233 * p[1] + 37.719 * p[2]) * 43758.5453;
    return s - std::floor(s);
}

// A few strong terms over a weak noise floor, so truncation has something to separate.
double waves_and_noise(const sample::Point& p) {
    constexpr double TAU = 2.0 * std::numbers::pi;
    return 5.0 + 2.0 * std::cos(TAU * p[0] / 2.0 + 0.3) + 1.1 * std::sin(TAU * (p[1] / 3.0 - 2.0 * p[2] / 5.0)) +
           0.05 * scrambled(p);
}

// Blocks of two values, like a two-phase material.
double two_phases(const sample::Point& p) {
    // The parity of three floored, scaled coordinates picks one of two values, giving sharp-edged
    // blocks with many non-zero terms.
    return (int(std::floor(p[0] * 1.7) + std::floor(p[1] * 0.9) + std::floor(p[2] * 1.3)) % 2 == 0) ? 7800.0 : 2700.0;
}

double constant(const sample::Point&) { return 1.0; }

struct Case {
    GridSize grid;
    Field field;
    const char* field_name;
};

class FourierAgainstDirectSum : public testing::TestWithParam<Case> {};

TEST_P(FourierAgainstDirectSum, AgreesTermByTermAndKeepsTheSameTerms) {
    const Case& c = GetParam();
    const sample::Bounds box{{-0.5, 0.25, 1.0}, {1.5, 3.25, 6.0}};
    PointSampler sampler = [f = c.field](const sample::Point& at, double) -> Result<double> { return f(at); };
    for (double threshold : {0.0, 0.01, 0.3, 0.9}) {
        SCOPED_TRACE(std::string(c.field_name) + " threshold " + std::to_string(threshold));
        const FourierBake expected = direct_bake(box, c.grid, threshold, c.field);
        Result<FourierBake> bake = fourier_bake("e", "p", box, c.grid, threshold, sampler);
        ASSERT_TRUE(bake);
        // Base and domain size must match exactly, not within a tolerance.
        EXPECT_EQ(bake->base_value, expected.base_value);
        EXPECT_EQ(bake->domain_size_m, expected.domain_size_m);
        ASSERT_EQ(bake->coefficients.size(), expected.coefficients.size());
        double largest = 0.0;
        for (const FourierCoefficient& t : expected.coefficients) largest = std::max(largest, t.amplitude);
        for (std::size_t i = 0; i < expected.coefficients.size(); ++i) {
            const FourierCoefficient& want = expected.coefficients[i];
            const FourierCoefficient& got = bake->coefficients[i];
            EXPECT_EQ(std::tie(got.n, got.m, got.l), std::tie(want.n, want.m, want.l)) << "term " << i;
            // Relative 1e-9, plus 1e-12 of the largest so near-zero terms are not held to a
            // relative bound.
            EXPECT_LE(std::abs(got.amplitude - want.amplitude), 1e-9 * want.amplitude + 1e-12 * largest);
            // Compares complex values amplitude·e^(i·phase) rather than phases, since a tiny
            // term's phase is poorly fixed and phases near ±π may differ by 2π.
            const double d_re = got.amplitude * std::cos(got.phase) - want.amplitude * std::cos(want.phase);
            const double d_im = got.amplitude * std::sin(got.phase) - want.amplitude * std::sin(want.phase);
            EXPECT_LE(std::hypot(d_re, d_im), 1e-9 * largest) << "term " << i;
        }
    }
}

// Grids mix cubes, even and odd sizes, axes of size 1, and the prime sizes 37, 41 and 43 on one
// axis.
INSTANTIATE_TEST_SUITE_P(Grids, FourierAgainstDirectSum,
                         testing::Values(Case{{3, 4, 2}, scrambled, "scrambled"},
                                         Case{{3, 4, 2}, waves_and_noise, "waves"},
                                         Case{{3, 4, 2}, two_phases, "phases"},
                                         Case{{3, 4, 2}, constant, "constant"},
                                         Case{{5, 5, 5}, scrambled, "scrambled"},
                                         Case{{5, 5, 5}, waves_and_noise, "waves"},
                                         Case{{5, 5, 5}, two_phases, "phases"},
                                         Case{{8, 6, 4}, scrambled, "scrambled"},
                                         Case{{8, 6, 4}, waves_and_noise, "waves"},
                                         Case{{8, 6, 4}, two_phases, "phases"},
                                         Case{{1, 7, 1}, waves_and_noise, "waves"},
                                         Case{{6, 1, 3}, scrambled, "scrambled"},
                                         Case{{2, 2, 2}, two_phases, "phases"},
                                         Case{{7, 9, 10}, waves_and_noise, "waves"},
                                         Case{{37, 2, 1}, two_phases, "phases"},
                                         Case{{1, 3, 41}, scrambled, "scrambled"},
                                         Case{{4, 43, 1}, waves_and_noise, "waves"}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Names each test like waves_7x9x10; every field and grid pair in the
                             // table differs, so names are unique.
                             const GridSize& g = info.param.grid;
                             return std::string(info.param.field_name) + "_" + std::to_string(g[0]) + "x" +
                                    std::to_string(g[1]) + "x" + std::to_string(g[2]);
                         });

}  // namespace
}  // namespace corvalith::fourier
