// The boundary surface: face rule, loop order, corners, normals, phases and facet winding,
// checked against a plain per-voxel reference and against the documented examples.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/common/fault.hpp"
#include "core/export/boundary_quads.hpp"
#include "test_export_mesh_support.hpp"
#include "test_support.hpp"

namespace corvalith::exporting {
namespace {

using mesh_test::collect_quads;
using mesh_test::phase_map;

// The faces as the rule states them, one voxel pair at a time, with coordinates computed per
// corner: the fast generator must give the same list.
std::vector<BoundaryQuad> reference_quads(const sample::PhaseMap& map, const Point& low, double size) {
    // The dimensions are converted to signed 64-bit integers so that `i - 1`, `j - 1` and `k - 1`
    // can reach -1 at the lower hull. The flattened index below also cannot wrap.
    const auto nx = static_cast<std::int64_t>(map.dims.nx);
    const auto ny = static_cast<std::int64_t>(map.dims.ny);
    const auto nz = static_cast<std::int64_t>(map.dims.nz);
    // Any coordinate outside the grid reads as -1, meaning "no voxel". The grid is stored with z
    // varying fastest, so the index is `(x * ny + y) * nz + z`. For example, in a 2 x 1 x 1 map,
    // voxel (1,0,0) is element 1.
    auto phase = [&](std::int64_t x, std::int64_t y, std::int64_t z) -> std::int32_t {
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return -1;
        return map.grid[static_cast<std::size_t>((x * ny + y) * nz + z)];
    };
    // Each coordinate is computed fresh from its integer index as `index * size + low`, never by
    // adding `size` step by step. The generator under test must round exactly this way for the
    // bitwise comparison to pass.
    auto at = [&](int axis, std::int64_t index) { return static_cast<double>(index) * size + low[axis]; };
    std::vector<BoundaryQuad> quads;
    // A face exists only where the two sides differ. It belongs to the upper voxel when there is
    // one, and then points down its axis towards the lower side. Otherwise it belongs to the lower
    // voxel and points up. For phases {0,1} along x: x = 0 gives -x with phase 0, x = 1 gives -x
    // with phase 1, and x = 2 gives +x with phase 1.
    auto add = [&](int axis, std::int32_t lower, std::int32_t upper, std::array<Point, 4> corners) {
        if (lower == upper) return;
        Point normal{0.0, 0.0, 0.0};
        normal[axis] = upper >= 0 ? -1.0 : 1.0;
        quads.push_back({corners, normal, upper >= 0 ? upper : lower});
    };
    // There are nx + 1 planes for nx voxels. The passes run x, then y, then z. Within each pass
    // the plane index is outermost and the other two axes follow in axis order, which fixes the
    // expected quad order.
    for (std::int64_t i = 0; i <= nx; ++i)
        for (std::int64_t y = 0; y < ny; ++y)
            for (std::int64_t z = 0; z < nz; ++z) {
                const double X = at(0, i), ylo = at(1, y), yhi = at(1, y + 1), zlo = at(2, z), zhi = at(2, z + 1);
                // Corners A, B, C, D go (ylo,zlo), (yhi,zlo), (yhi,zhi), (ylo,zhi). The first axis
                // off the face changes first.
                add(0, phase(i - 1, y, z), phase(i, y, z), {{{X, ylo, zlo}, {X, yhi, zlo}, {X, yhi, zhi}, {X, ylo, zhi}}});
            }
    for (std::int64_t x = 0; x < nx; ++x)
        for (std::int64_t j = 0; j <= ny; ++j)
            for (std::int64_t z = 0; z < nz; ++z) {
                const double Y = at(1, j), xlo = at(0, x), xhi = at(0, x + 1), zlo = at(2, z), zhi = at(2, z + 1);
                // On a y face the corners go round x first, then z.
                add(1, phase(x, j - 1, z), phase(x, j, z), {{{xlo, Y, zlo}, {xhi, Y, zlo}, {xhi, Y, zhi}, {xlo, Y, zhi}}});
            }
    for (std::int64_t x = 0; x < nx; ++x)
        for (std::int64_t y = 0; y < ny; ++y)
            for (std::int64_t k = 0; k <= nz; ++k) {
                const double Z = at(2, k), xlo = at(0, x), xhi = at(0, x + 1), ylo = at(1, y), yhi = at(1, y + 1);
                // On a z face the corners go round x first, then y.
                add(2, phase(x, y, k - 1), phase(x, y, k), {{{xlo, ylo, Z}, {xhi, ylo, Z}, {xhi, yhi, Z}, {xlo, yhi, Z}}});
            }
    return quads;
}

// Bit patterns are compared because `EXPECT_EQ` on doubles treats -0.0 and +0.0 as equal. It would
// also not show which corner differs in its last bit.
void expect_same_bits(const Point& actual, const Point& expected) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(actual[axis]), std::bit_cast<std::uint64_t>(expected[axis]))
            << actual[axis] << " vs " << expected[axis];
    }
}

// The sizes are asserted first so the loop never indexes past the shorter list.
void expect_same_quads(const std::vector<BoundaryQuad>& actual, const std::vector<BoundaryQuad>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t q = 0; q < actual.size(); ++q) {
        SCOPED_TRACE("quad " + std::to_string(q));
        for (int c = 0; c < 4; ++c) expect_same_bits(actual[q].corners[c], expected[q].corners[c]);
        expect_same_bits(actual[q].normal, expected[q].normal);
        EXPECT_EQ(actual[q].phase, expected[q].phase);
    }
}

// In pass order, the x pass gives the face at x = 0 (-x) before the face at x = 1 (+x), and
// likewise for y and z.
TEST(BoundaryQuads, OneVoxelGivesItsSixFacesInPassOrder) {
    const auto quads = collect_quads(phase_map({1, 1, 1}, {0}), {0, 0, 0}, 1.0);
    ASSERT_EQ(quads.size(), 6u);
    const std::array<Point, 6> normals{{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
    for (std::size_t q = 0; q < 6; ++q) {
        expect_same_bits(quads[q].normal, normals[q]);
        EXPECT_EQ(quads[q].phase, 0);
    }
    // The x face at x = 0: A, B, C, D as (0,0,0), (0,1,0), (0,1,1), (0,0,1).
    const std::array<Point, 4> first{{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}};
    for (int c = 0; c < 4; ++c) expect_same_bits(quads[0].corners[c], first[c]);
    // The far z face: (0,0,1), (1,0,1), (1,1,1), (0,1,1).
    const std::array<Point, 4> last{{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
    for (int c = 0; c < 4; ++c) expect_same_bits(quads[5].corners[c], last[c]);
}

TEST(BoundaryQuads, NormalsCarryPositiveZeroOffTheirAxis) {
    for (const BoundaryQuad& quad : collect_quads(phase_map({2, 1, 1}, {0, 1}), {0, 0, 0}, 1.0)) {
        // Any zero component must be +0.0, matching a normal built from `{0, 0, 0}` with only its
        // own axis set.
        for (double component : quad.normal) EXPECT_TRUE(component != 0 || !std::signbit(component));
    }
}

TEST(BoundaryQuads, TwoPhasesAlongXShareOneInnerFaceOwnedByTheUpperVoxel) {
    const auto quads = collect_quads(phase_map({2, 1, 1}, {0, 1}), {0, 0, 0}, 1.0);
    // The two voxels' hulls give 2 * (1*1 + 2*1 + 2*1) = 10 faces, plus the one face between the
    // two phases, for 11.
    ASSERT_EQ(quads.size(), 11u);
    // x pass: the hull face of voxel 0, the inner face at x = 1, the hull face of voxel 1.
    expect_same_bits(quads[1].normal, {-1, 0, 0});
    EXPECT_EQ(quads[1].phase, 1);
    expect_same_bits(quads[1].corners[0], {1, 0, 0});
    EXPECT_EQ(quads[0].phase, 0);
    EXPECT_EQ(quads[2].phase, 1);
    expect_same_bits(quads[2].normal, {1, 0, 0});
}

TEST(BoundaryQuads, InnerFacePointsTowardsTheLowerVoxelWhateverThePhaseOrder) {
    // Phase 1 lies below phase 0 along z. The inner face at z = 1 still points to -z and takes
    // phase 0 from the upper voxel. Eight x and y faces come first, so this face is index 9.
    const auto quads = collect_quads(phase_map({1, 1, 2}, {1, 0}), {0, 0, 0}, 1.0);
    ASSERT_EQ(quads.size(), 11u);
    // z pass comes last: bottom hull, inner face at z = 1, top hull.
    expect_same_bits(quads[9].normal, {0, 0, -1});
    EXPECT_EQ(quads[9].phase, 0);
}

class SinglePhaseBox : public testing::TestWithParam<std::array<std::uint64_t, 3>> {};

TEST_P(SinglePhaseBox, YieldsExactlyTheHullFaces) {
    const auto [nx, ny, nz] = GetParam();
    const sample::PhaseMap map = phase_map({nx, ny, nz}, std::vector<std::int32_t>(nx * ny * nz, 0));
    // One phase has no inner faces, so only the hull counts. For 4 x 5 x 6 that is 2 * (30 + 24 +
    // 20) = 148.
    EXPECT_EQ(boundary_quad_count(map), 2 * (ny * nz + nx * nz + nx * ny));
    // An offset corner and a quarter size exercise the coordinate rule away from the origin.
    expect_same_quads(collect_quads(map, {-0.5, 2.0, 1e-3}, 0.25), reference_quads(map, {-0.5, 2.0, 1e-3}, 0.25));
}

INSTANTIATE_TEST_SUITE_P(Dims, SinglePhaseBox,
                         testing::Values(std::array<std::uint64_t, 3>{1, 1, 1}, std::array<std::uint64_t, 3>{2, 1, 1},
                                         std::array<std::uint64_t, 3>{1, 3, 2}, std::array<std::uint64_t, 3>{4, 5, 6}));

TEST(BoundaryQuads, MatchesThePlainRuleOnARandomThreePhaseGrid) {
    // Fixed seeds make `std::mt19937` give the same grid on every run.
    std::mt19937 random(7);
    std::vector<std::int32_t> grid(5 * 4 * 3);
    for (auto& phase : grid) phase = static_cast<std::int32_t>(random() % 3);
    const sample::PhaseMap map = phase_map({5, 4, 3}, grid);
    // An offset corner and an inexact size check that every coordinate is index * size + corner.
    expect_same_quads(collect_quads(map, {0.7, -1.3, 1e6}, 0.1), reference_quads(map, {0.7, -1.3, 1e6}, 0.1));
    // The count depends only on the phase map, so the reference is built at the origin with unit
    // size.
    EXPECT_EQ(boundary_quad_count(map), reference_quads(map, {0, 0, 0}, 1).size());
}

// A triple runs counter-clockwise seen from the normal's side exactly when the cross product `ab x
// ac` has a positive dot product with the normal.
TEST(BoundaryQuads, EveryFacetRunsCounterClockwiseAroundItsNormal) {
    std::mt19937 random(11);
    std::vector<std::int32_t> grid(4 * 4 * 4);
    for (auto& phase : grid) phase = static_cast<std::int32_t>(random() % 2);
    for (const BoundaryQuad& quad : collect_quads(phase_map({4, 4, 4}, grid), {0, 0, 0}, 1.0)) {
        for (const auto& facet : facet_corners(quad.normal)) {
            const Point& a = quad.corners[facet[0]];
            const Point& b = quad.corners[facet[1]];
            const Point& c = quad.corners[facet[2]];
            const Point ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const Point cross{ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
            EXPECT_GT(cross[0] * quad.normal[0] + cross[1] * quad.normal[1] + cross[2] * quad.normal[2], 0);
        }
    }
}

// With one phase every face is on the hull. The box spans (0,0,0) to (2,3,4), so (1, 1.5, 2) is
// its centre. An outward normal gives a positive dot product with any corner minus the centre.
TEST(BoundaryQuads, HullNormalsPointOutOfTheBox) {
    const sample::PhaseMap map = phase_map({2, 3, 4}, std::vector<std::int32_t>(24, 0));
    for (const BoundaryQuad& quad : collect_quads(map, {0, 0, 0}, 1.0)) {
        const Point centre{1.0, 1.5, 2.0};
        double outward = 0;
        for (int axis = 0; axis < 3; ++axis) outward += (quad.corners[0][axis] - centre[axis]) * quad.normal[axis];
        EXPECT_GT(outward, 0);
    }
}

// Three grid entries against 2 * 2 * 2 = 8 expected.
TEST(BoundaryQuads, AGridThatDoesNotMatchItsDimensionsIsAnInternalFault) {
    EXPECT_FAULT(boundary_quad_count(phase_map({2, 2, 2}, {0, 0, 0})),
                 "boundary_quads: phase map size does not match its dimensions");
}

}  // namespace
}  // namespace corvalith::exporting
