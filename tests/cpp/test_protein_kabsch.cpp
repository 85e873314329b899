// Kabsch RMSD guards that the Python layer can never reach (matrix shapes), and the order of the
// point-list checks in front of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/fault.hpp"
#include "core/protein/kabsch.hpp"
#include "test_support.hpp"

namespace corvalith::protein {
namespace {

// Matrices are passed as data, rows and columns. A column count other than 3 raises a fault rather
// than returning a failure value.
TEST(ProteinKabsch, ColumnCountsOtherThanThreeAreFaults) {
    const std::vector<double> four(8, 1.0);
    const std::vector<double> three(6, 1.0);
    EXPECT_FAULT(kabsch_rmsd({four, 2, 4}, {three, 2, 3}), "kabsch_rmsd: a must be (N, 3)");
    EXPECT_FAULT(kabsch_rmsd({three, 2, 3}, {four, 2, 4}), "kabsch_rmsd: b must be (N, 3)");
    // a is checked first when both are wrong.
    EXPECT_FAULT(kabsch_rmsd({four, 2, 4}, {four, 2, 4}), "kabsch_rmsd: a must be (N, 3)");
}

// The shapes are compared before emptiness is checked. 4x3 against 0x3 therefore reports the
// mismatch, and only two empty sets of equal shape report empty input.
TEST(ProteinKabsch, ShapeMismatchComesBeforeEmptyInput) {
    const std::vector<double> twelve(12, 0.0);
    const std::vector<double> none;
    EXPECT_FAILURE(kabsch_rmsd({twelve, 4, 3}, {none, 0, 3}), InvalidInput,
                   "kabsch_rmsd: shape mismatch ([4, 3] vs [0, 3])");
    EXPECT_FAILURE(kabsch_rmsd({none, 0, 3}, {none, 0, 3}), InvalidInput, "kabsch_rmsd: empty input");
}

// Centring a single point leaves nothing to compare, so any two one-point sets give exactly 0.
// Identical sets give only rounding noise.
TEST(ProteinKabsch, SinglePointAndIdenticalSetsGiveZero) {
    const std::vector<double> one{1.0, 2.0, 3.0};
    const std::vector<double> other{-4.0, 5.0, 9.5};
    EXPECT_EQ(*kabsch_rmsd({one, 1, 3}, {other, 1, 3}), 0.0);
    const std::vector<double> chiral{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    EXPECT_LT(*kabsch_rmsd({chiral, 4, 3}, {chiral, 4, 3}), 1e-15);
}

// A mirror image is not superposed, so the RMSD between the two sets stays well above zero.
TEST(ProteinKabsch, MirrorImageIsNotSuperposed) {
    const std::vector<double> chiral{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    const std::vector<double> mirrored{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, -3};
    EXPECT_GT(*kabsch_rmsd({chiral, 4, 3}, {mirrored, 4, 3}), 0.1);
}

// An empty list on either side gives 0 before any check. After that, lengths are compared before
// row widths, which is why short_a against one row reports the length. Rows longer than three use
// only their first three values.
TEST(ProteinKabsch, PointListChecksRunInOrder) {
    using Points = std::vector<std::vector<double>>;
    const Points short_a{{1, 2}, {3, 4, 5}};
    const Points fine{{1, 2, 3}, {4, 5, 6}};
    const Points short_b{{1, 2, 3}, {4, 5}};
    EXPECT_EQ(*kabsch_rmsd_points({}, fine), 0.0);
    EXPECT_EQ(*kabsch_rmsd_points(fine, {}), 0.0);
    EXPECT_EQ(kabsch_rmsd_points(short_a, {{1, 2, 3}}).failure().message, "a and b must have same length");
    EXPECT_EQ(kabsch_rmsd_points(short_a, short_b).failure().message, "each row must have 3 elements");
    EXPECT_EQ(kabsch_rmsd_points(fine, short_b).failure().message, "each row must have 3 elements");
    EXPECT_LT(*kabsch_rmsd_points({{1, 2, 3, 99}, {4, 5, 6, 99}}, fine), 1e-15);
}

}  // namespace
}  // namespace corvalith::protein
