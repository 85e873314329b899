// fourier_bake on analytic fields: validation order, geometry of the sample grid, the term
// enumeration, amplitudes and phases, truncation, and the reconstruction of odd-sized grids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "core/fourier/bake.hpp"
#include "test_support.hpp"

namespace corvalith::fourier {
namespace {

// Double machine epsilon, 2^-52; the tests below expect it as the size of any axis whose extent is
// zero, negative or NaN.
constexpr double EPS = 2.220446049250313e-16;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const sample::Bounds UNIT_BOX{{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};

// Wraps a plain function as a sampler that ignores the scale argument and never fails.
PointSampler field(double (*f)(const sample::Point&)) {
    return [f](const sample::Point& at, double) -> Result<double> { return f(at); };
}

double cosine_along_x(const sample::Point& p) { return 3.0 + 2.0 * std::cos(2.0 * std::numbers::pi * p[0] / 4.0); }

// Reproducible pseudo-random values at arbitrary points.
double scrambled(const sample::Point& p) {
    // Taking s - floor(s) keeps every value in [0, 1).
    const double s = std::sin(12.9898 * p[0] + 78.233 * p[1] + 37.719 * p[2]) * 43758.5453;
    return s - std::floor(s);
}

using Wave = std::tuple<int, int, int>;

std::vector<Wave> waves_of(const FourierBake& bake) {
    std::vector<Wave> waves;
    for (const FourierCoefficient& c : bake.coefficients) waves.emplace_back(c.n, c.m, c.l);
    return waves;
}

struct ValidationCase {
    const char* entry_name;
    const char* property;
    GridSize grid;
    double threshold;
    const char* message;
};

class FourierValidation : public testing::TestWithParam<ValidationCase> {};

// Each case breaks several checks at once, so the message shows the order: entry name, property,
// grid, threshold; a zero call count shows all checks run before any sampling.
TEST_P(FourierValidation, RefusesWithTheFirstFailingCheckAndSamplesNothing) {
    const ValidationCase& c = GetParam();
    int calls = 0;
    PointSampler counting = [&calls](const sample::Point&, double) -> Result<double> { return ++calls; };
    EXPECT_FAILURE(fourier_bake(c.entry_name, c.property, UNIT_BOX, c.grid, c.threshold, counting), InvalidInput,
                   c.message);
    EXPECT_EQ(calls, 0);
}

constexpr const char* BAD_THRESHOLD = "truncate_threshold must be a non-negative finite value";

// The first case fails every check yet must report the empty entry name; a zero in one grid
// dimension beats a NaN threshold; any negative, NaN or infinite threshold, down to -2^-52, is
// refused.
INSTANTIATE_TEST_SUITE_P(Order, FourierValidation,
                         testing::Values(ValidationCase{"", "", {0, 0, 0}, NaN, "entry_name must not be empty"},
                                         ValidationCase{"e", "", {0, 1, 1}, -1.0, "property must not be empty"},
                                         ValidationCase{"e", "p", {1, 0, 1}, NaN,
                                                        "grid_size must be non-zero in all dimensions"},
                                         ValidationCase{"e", "p", {1, 1, 0}, 0.01,
                                                        "grid_size must be non-zero in all dimensions"},
                                         ValidationCase{"e", "p", {1, 1, 1}, -0.5, BAD_THRESHOLD},
                                         ValidationCase{"e", "p", {1, 1, 1}, NaN, BAD_THRESHOLD},
                                         ValidationCase{"e", "p", {1, 1, 1}, INF, BAD_THRESHOLD},
                                         ValidationCase{"e", "p", {1, 1, 1}, -INF, BAD_THRESHOLD},
                                         ValidationCase{"e", "p", {1, 1, 1}, -EPS, BAD_THRESHOLD}));

// -0.0 compares equal to zero, so it passes the non-negative check; a 3 × 4 × 2 grid yields 22
// terms.
TEST(FourierBake, NegativeZeroThresholdIsAcceptedAndKeepsEveryTerm) {
    Result<FourierBake> bake = fourier_bake("e", "p", UNIT_BOX, {3, 4, 2}, -0.0, field(scrambled));
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->coefficients.size(), 22u);
}

// One cell is sampled once at the box centre (2, 2.5, 5) with scale 1.0, the smallest of the cell
// sizes 2, 1, 4; its half lattice holds only the unlisted constant term, so there are no terms.
TEST(FourierBake, SingleCellGivesItsSampleAndNoTerms) {
    std::vector<std::pair<sample::Point, double>> calls;
    PointSampler recording = [&calls](const sample::Point& at, double scale_m) -> Result<double> {
        calls.emplace_back(at, scale_m);
        return 7.25;
    };
    Result<FourierBake> bake = fourier_bake("e", "density", {{1, 2, 3}, {3, 3, 7}}, {1, 1, 1}, 0.01, recording);
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->property_name, "density");
    EXPECT_EQ(bake->base_value, 7.25);
    EXPECT_TRUE(bake->coefficients.empty());
    EXPECT_EQ(bake->boundary_condition, "periodic");
    EXPECT_EQ(bake->domain_size_m, (std::array<double, 3>{2.0, 1.0, 4.0}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, (sample::Point{2.0, 2.5, 5.0}));
    EXPECT_EQ(calls[0].second, 1.0);
}

// Box 4 × 2 × 1 on a 2 × 2 × 2 grid gives cells 2 × 1 × 0.5 centred at min + (i + 0.5) × step,
// with x outermost, z innermost and scale 0.5, the smallest step.
TEST(FourierBake, SamplesCellCentresXMajorAtTheSmallestStep) {
    std::vector<std::pair<sample::Point, double>> calls;
    PointSampler recording = [&calls](const sample::Point& at, double scale_m) -> Result<double> {
        calls.emplace_back(at, scale_m);
        return 0.0;
    };
    ASSERT_TRUE(fourier_bake("e", "p", {{0, -1, 10}, {4, 1, 11}}, {2, 2, 2}, 0.01, recording));
    const std::vector<sample::Point> centres = {{1, -0.5, 10.25}, {1, -0.5, 10.75}, {1, 0.5, 10.25}, {1, 0.5, 10.75},
                                               {3, -0.5, 10.25}, {3, -0.5, 10.75}, {3, 0.5, 10.25}, {3, 0.5, 10.75}};
    ASSERT_EQ(calls.size(), centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_EQ(calls[i].first, centres[i]) << "call " << i;
        EXPECT_EQ(calls[i].second, 0.5);
    }
}

// x runs from 1 down to 0 and z has zero extent, so both spans become 2^-52 while y keeps 2; the x
// step 2^-53 is the smallest and becomes the scale.
TEST(FourierBake, FlatOrInvertedAxesSpanEpsilon) {
    std::vector<double> scales;
    PointSampler recording = [&scales](const sample::Point&, double scale_m) -> Result<double> {
        scales.push_back(scale_m);
        return 1.0;
    };
    Result<FourierBake> bake = fourier_bake("e", "p", {{1, 1, 1}, {0, 3, 1}}, {2, 2, 2}, 0.01, recording);
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->domain_size_m, (std::array<double, 3>{EPS, 2.0, EPS}));
    EXPECT_EQ(scales.front(), EPS / 2);
}

TEST(FourierBake, NaNCornerStillSpansEpsilon) {
    Result<FourierBake> bake = fourier_bake("e", "p", {{NaN, 0, 0}, {1, 1, NaN}}, {1, 1, 1}, 0.01, field(scrambled));
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->domain_size_m, (std::array<double, 3>{EPS, 1.0, EPS}));
}

// n runs 0..nx/2, m runs -ny/2..ny/2 but from 0 when n is 0, and l -nz/2..nz/2 but from 1 when n
// and m are 0, dropping the constant term and each mirror twin; here 7 terms have n = 0 and 15
// have n = 1.
TEST(FourierBake, ListsHalfTheLatticeInNestedAscendingOrder) {
    Result<FourierBake> bake = fourier_bake("e", "p", UNIT_BOX, {3, 4, 2}, 0.0, field(scrambled));
    ASSERT_TRUE(bake);
    const std::vector<Wave> expected = {
        {0, 0, 1},   {0, 1, -1}, {0, 1, 0},  {0, 1, 1},   {0, 2, -1}, {0, 2, 0},  {0, 2, 1},  {1, -2, -1},
        {1, -2, 0},  {1, -2, 1}, {1, -1, -1}, {1, -1, 0}, {1, -1, 1}, {1, 0, -1}, {1, 0, 0},  {1, 0, 1},
        {1, 1, -1},  {1, 1, 0},  {1, 1, 1},  {1, 2, -1},  {1, 2, 0},  {1, 2, 1}};
    EXPECT_EQ(waves_of(*bake), expected);
}

// Unit cells put samples at x = 0.5, 1.5, 2.5, 3.5, so in cell index the field is 3 + 2
// cos(2π·ix/4 + π/4): base 3, one term (1, 0, 0) of amplitude 2 and phase π/4, the 0.01 threshold
// dropping round-off.
TEST(FourierBake, CosineAlongXBakesToOneTerm) {
    Result<FourierBake> bake = fourier_bake("e", "p", {{0, 0, 0}, {4, 2, 2}}, {4, 2, 2}, 0.01, field(cosine_along_x));
    ASSERT_TRUE(bake);
    EXPECT_NEAR(bake->base_value, 3.0, 1e-15);
    EXPECT_EQ(bake->domain_size_m, (std::array<double, 3>{4.0, 2.0, 2.0}));
    ASSERT_EQ(bake->coefficients.size(), 1u);
    const FourierCoefficient& term = bake->coefficients[0];
    EXPECT_EQ(std::tie(term.n, term.m, term.l), std::make_tuple(1, 0, 0));
    EXPECT_NEAR(term.amplitude, 2.0, 1e-14);
    EXPECT_NEAR(term.phase, std::numbers::pi / 4, 1e-14);
}

// A sampler failure over the left half must give bit-for-bit the same bake as returning 0.0 there.
TEST(FourierBake, FailedSamplesCountAsZero) {
    PointSampler failing_left = [](const sample::Point& at, double) -> Result<double> {
        if (at[0] < 0.5) return not_found("no");
        return scrambled(at);
    };
    PointSampler zero_left = [](const sample::Point& at, double) -> Result<double> {
        return at[0] < 0.5 ? 0.0 : scrambled(at);
    };
    Result<FourierBake> failed = fourier_bake("e", "p", UNIT_BOX, {4, 3, 3}, 0.0, failing_left);
    Result<FourierBake> zeros = fourier_bake("e", "p", UNIT_BOX, {4, 3, 3}, 0.0, zero_left);
    ASSERT_TRUE(failed && zeros);
    EXPECT_EQ(failed->base_value, zeros->base_value);
    ASSERT_EQ(failed->coefficients.size(), zeros->coefficients.size());
    for (std::size_t i = 0; i < failed->coefficients.size(); ++i) {
        EXPECT_EQ(failed->coefficients[i].amplitude, zeros->coefficients[i].amplitude);
        EXPECT_EQ(failed->coefficients[i].phase, zeros->coefficients[i].phase);
    }
}

// All values are 0, so the largest amplitude is 0, the cutoff is 0 and all 22 terms stay; each
// phase must be +0.0, not -0.0.
TEST(FourierBake, EveryFailedSampleGivesZeroTermsAllKept) {
    PointSampler failing = [](const sample::Point&, double) -> Result<double> { return not_found("no"); };
    Result<FourierBake> bake = fourier_bake("e", "p", UNIT_BOX, {3, 4, 2}, 0.01, failing);
    ASSERT_TRUE(bake);
    EXPECT_EQ(bake->base_value, 0.0);
    ASSERT_EQ(bake->coefficients.size(), 22u);
    for (const FourierCoefficient& term : bake->coefficients) {
        EXPECT_EQ(term.amplitude, 0.0);
        EXPECT_EQ(term.phase, 0.0);
        EXPECT_FALSE(std::signbit(term.phase));
    }
}

// Terms of amplitude 1.0, 0.6 and 0.4 along x, y and z.
double three_cosines(const sample::Point& p) {
    constexpr double TAU = 2.0 * std::numbers::pi;
    return 1.0 * std::cos(TAU * p[0]) + 0.6 * std::cos(TAU * p[1]) + 0.4 * std::cos(TAU * p[2]);
}

TEST(FourierBake, ThresholdIsAFractionOfTheLargestAmplitude) {
    const auto kept = [](double threshold) {
        Result<FourierBake> bake = fourier_bake("e", "p", UNIT_BOX, {5, 5, 5}, threshold, field(three_cosines));
        EXPECT_TRUE(bake);
        return waves_of(*bake);
    };
    EXPECT_EQ(kept(0.5), (std::vector<Wave>{{0, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ(kept(0.3), (std::vector<Wave>{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ(kept(1.0), (std::vector<Wave>{{1, 0, 0}}));  // the largest reaches itself
    EXPECT_EQ(kept(1.5), (std::vector<Wave>{}));
}

// Only the first cell, centred at (1/6, 1/6, 1/6), samples NaN; the base turns NaN and even a zero
// threshold keeps no term.
TEST(FourierBake, NaNSampleLeavesNoTerms) {
    PointSampler one_nan = [](const sample::Point& at, double) -> Result<double> {
        return at[0] < 0.2 && at[1] < 0.2 && at[2] < 0.2 ? NaN : scrambled(at);
    };
    Result<FourierBake> bake = fourier_bake("e", "p", UNIT_BOX, {3, 3, 3}, 0.0, one_nan);
    ASSERT_TRUE(bake);
    EXPECT_TRUE(std::isnan(bake->base_value));
    EXPECT_TRUE(bake->coefficients.empty());
}

// Extents 3, 5, 7 on a 3 × 5 × 7 grid give unit cells; base plus every term, with turns counted in
// cell indices so the phase carries the half-cell offset, must give back each sample to 1e-12.
TEST(FourierBake, OddGridsAreReproducedAtTheCellCentres) {
    const GridSize grid = {3, 5, 7};
    const sample::Bounds box{{-1, 0, 2}, {2, 5, 9}};
    Result<FourierBake> bake = fourier_bake("e", "p", box, grid, 0.0, field(scrambled));
    ASSERT_TRUE(bake);
    for (std::uint64_t ix = 0; ix < grid[0]; ++ix) {
        for (std::uint64_t iy = 0; iy < grid[1]; ++iy) {
            for (std::uint64_t iz = 0; iz < grid[2]; ++iz) {
                const sample::Point centre = {-1.0 + (ix + 0.5), iy + 0.5, 2.0 + (iz + 0.5)};
                double rebuilt = bake->base_value;
                for (const FourierCoefficient& t : bake->coefficients) {
                    const double turns = t.n * double(ix) / 3 + t.m * double(iy) / 5 + t.l * double(iz) / 7;
                    rebuilt += t.amplitude * std::cos(2.0 * std::numbers::pi * turns + t.phase);
                }
                EXPECT_NEAR(rebuilt, scrambled(centre), 1e-12) << ix << ' ' << iy << ' ' << iz;
            }
        }
    }
}

// Both must throw std::bad_alloc before any sampling; 2^32 per axis is 2^96 cells, a count that a
// 64-bit product would wrap to 0.
TEST(FourierBake, GridsTooLargeToHoldAreMemoryErrors) {
    constexpr std::uint64_t HUGE_COUNT = std::numeric_limits<std::uint64_t>::max();
    int calls = 0;
    PointSampler counting = [&calls](const sample::Point&, double) -> Result<double> { return ++calls; };
    EXPECT_THROW((void)fourier_bake("e", "p", UNIT_BOX, {HUGE_COUNT, 1, 1}, 0.0, counting), std::bad_alloc);
    EXPECT_THROW((void)fourier_bake("e", "p", UNIT_BOX, {1ULL << 32, 1ULL << 32, 1ULL << 32}, 0.0, counting),
                 std::bad_alloc);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace corvalith::fourier
