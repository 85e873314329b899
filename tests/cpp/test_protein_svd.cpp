// The 3x3 singular value decomposition behind the Kabsch superposition: factors reproduce the
// matrix, are orthogonal, and the singular values come out descending, also for rank-deficient,
// huge, tiny and non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/protein/svd3.hpp"

namespace corvalith::protein {
namespace {

// The largest magnitude in the matrix sets the scale for the reconstruction tolerance.
double max_abs_entry(const Mat3& m) {
    double largest = 0.0;
    for (const Vec3& row : m) {
        for (double x : row) largest = std::max(largest, std::fabs(x));
    }
    return largest;
}

// |a^T a - I| for the columns of a.
double orthogonality_error(const Mat3& a) {
    double worst = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double column_dot = a[0][i] * a[0][j] + a[1][i] * a[1][j] + a[2][i] * a[2][j];
            // The worst single entry is kept, so one bad pair of columns fails the check even if
            // every other pair is exact.
            worst = std::max(worst, std::fabs(column_dot - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

// The helper checks everything the decomposition must give: non-negative singular values in
// descending order, orthogonal u and v, and the rebuilt product matching m entry by entry within
// relative_tolerance times the largest entry.
void expect_valid_decomposition(const Mat3& m, double relative_tolerance = 1e-14) {
    const std::optional<Svd3> svd = svd3(m);
    ASSERT_TRUE(svd.has_value());
    const Vec3& s = svd->singular_values;
    EXPECT_GE(s[0], s[1]);
    EXPECT_GE(s[1], s[2]);
    EXPECT_GE(s[2], 0.0);
    EXPECT_LT(orthogonality_error(svd->u), 1e-14);
    EXPECT_LT(orthogonality_error(svd->v), 1e-14);
    const Mat3 rebuilt = product_with_transpose(svd->u, s, svd->v);
    // Tying the bound to the largest entry gives huge and tiny matrices the same relative test.
    // The floor at the smallest normal double keeps the bound positive for the zero matrix.
    const double scale = std::max(max_abs_entry(m), std::numeric_limits<double>::min());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_LE(std::fabs(rebuilt[i][j] - m[i][j]), relative_tolerance * scale) << "entry " << i << "," << j;
        }
    }
}

TEST(ProteinSvd3, RandomMatricesAreReproduced) {
    // The fixed seed makes every run test the same 2000 matrices.
    std::mt19937_64 engine(20240613);
    std::uniform_real_distribution<double> uniform(-10.0, 10.0);
    for (int trial = 0; trial < 2000; ++trial) {
        Mat3 m{};
        for (Vec3& row : m) {
            for (double& x : row) x = uniform(engine);
        }
        expect_valid_decomposition(m);
    }
}

// Covariances of collinear or coplanar point sets: the rounded products leave noise columns.
TEST(ProteinSvd3, RandomRankDeficientMatricesAreReproduced) {
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int trial = 0; trial < 20000; ++trial) {
        Vec3 p{}, q{}, r{};
        for (Vec3* v : {&p, &q, &r}) {
            for (double& x : *v) x = uniform(engine);
        }
        // Odd trials add two outer products and so have rank two at most. Even trials use one
        // outer product and have rank one.
        const bool rank_two = trial % 2 == 1;
        Mat3 m{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] = p[i] * q[j] + (rank_two ? r[i] * p[j] : 0.0);
        }
        expect_valid_decomposition(m);
    }
}

// The rows pick columns 3, 1 and 2 scaled by 1, 3 and -5. The singular values are the absolute
// scales sorted, 5, 3 and 1, whatever order and sign they appear in.
TEST(ProteinSvd3, SingularValuesOfAScaledPermutationAreSorted) {
    const Mat3 m{{{0.0, 0.0, 1.0}, {3.0, 0.0, 0.0}, {0.0, -5.0, 0.0}}};
    const std::optional<Svd3> svd = svd3(m);
    ASSERT_TRUE(svd.has_value());
    EXPECT_DOUBLE_EQ(svd->singular_values[0], 5.0);
    EXPECT_DOUBLE_EQ(svd->singular_values[1], 3.0);
    EXPECT_DOUBLE_EQ(svd->singular_values[2], 1.0);
    expect_valid_decomposition(m);
}

TEST(ProteinSvd3, SingularValueInvariantsHold) {
    // Sum of squares is the squared Frobenius norm, product is |det|.
    const Mat3 m{{{2.0, -1.0, 0.5}, {0.25, 3.0, -2.0}, {1.0, 1.0, 1.0}}};
    const std::optional<Svd3> svd = svd3(m);
    ASSERT_TRUE(svd.has_value());
    const Vec3& s = svd->singular_values;
    double frobenius = 0.0;
    // The dot of a row with itself sums the squares of its entries. Adding these over the rows
    // gives the squared Frobenius norm.
    for (const Vec3& row : m) frobenius += dot(row, row);
    EXPECT_NEAR(s[0] * s[0] + s[1] * s[1] + s[2] * s[2], frobenius, 1e-13);
    EXPECT_NEAR(s[0] * s[1] * s[2], std::fabs(determinant(m)), 1e-13);
}

struct SpecialCase {
    const char* label;
    Mat3 matrix;
};

class ProteinSvd3Special : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(ProteinSvd3Special, DecomposesCleanly) { expect_valid_decomposition(GetParam().matrix); }

// Each case is named by its label in the output. Zero, repeated-value and rank-deficient matrices
// exercise ties and zero singular values. Huge and tiny ones have entries whose squares would
// overflow or underflow a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProteinSvd3Special,
    ::testing::Values(
        SpecialCase{"zero", {}},
        SpecialCase{"identity", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        SpecialCase{"reflection", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        SpecialCase{"repeated_values", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}},
        SpecialCase{"rank_one", {{{1, 2, 3}, {2, 4, 6}, {-1, -2, -3}}}},
        SpecialCase{"rank_two", {{{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}}},
        // An outer product in floating point: after the first rotations two columns are pure
        // rounding noise, which must not keep the sweeps going.
        SpecialCase{"rank_one_rounded",
                    {{{0.079772162806047889, 0.32845363833005248, -0.20501863763886971},
                      {-0.16146317519335146, -0.66480794155625278, 0.4149688192292233},
                      {-0.050950323193974391, -0.2097826915867976, 0.13094499987277258}}}},
        SpecialCase{"single_column", {{{0, 0, 4}, {0, 0, -3}, {0, 0, 0}}}},
        SpecialCase{"huge", {{{1e300, 2e300, 0}, {-3e300, 1e300, 5e299}, {0, 7e299, 1e300}}}},
        SpecialCase{"tiny", {{{1e-300, 2e-300, 0}, {-3e-300, 1e-300, 5e-301}, {0, 7e-301, 1e-300}}}},
        SpecialCase{"mixed_magnitudes", {{{1.0, 1e-200, 0}, {0, 2e-200, 1e-12}, {0.5, 0, 3.0}}}},
        SpecialCase{"nearly_parallel_columns", {{{1.0, 1.0 + 1e-15, 0.0}, {1.0, 1.0, 1e-15}, {0.0, 0.0, 1.0}}}}),
    [](const auto& info) { return std::string(info.param.label); });

// With a zero singular value, the third column of u is not determined by m. It must be chosen so
// that u has determinant +1.
TEST(ProteinSvd3, RankTwoCompletesToARightHandedBasis) {
    const Mat3 m{{{1, 0, 0}, {0, 2, 0}, {0, 0, 0}}};
    const std::optional<Svd3> svd = svd3(m);
    ASSERT_TRUE(svd.has_value());
    EXPECT_EQ(svd->singular_values[2], 0.0);
    EXPECT_NEAR(determinant(svd->u), 1.0, 1e-15);
}

// NaN and infinite entries must still produce a decomposition. Only the return is required, and
// the values are not checked.
TEST(ProteinSvd3, NonFiniteInputEndsWithoutHanging) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Mat3& m : {Mat3{{{nan, 1, 2}, {3, 4, 5}, {6, 7, 8}}}, Mat3{{{inf, 1, 2}, {3, -inf, 5}, {6, 7, 8}}}}) {
        const std::optional<Svd3> svd = svd3(m);
        ASSERT_TRUE(svd.has_value());
    }
}

}  // namespace
}  // namespace corvalith::protein
