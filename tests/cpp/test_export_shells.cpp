// Phase shells: every shell a closed 2-manifold (each edge in exactly two triangles, once each
// way, each vertex's triangles one fan), enclosing exactly its phase's voxels, merged or not;
// checked on hand-made contacts along edges and at corners and on random grids.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "core/common/too_large.hpp"
#include "core/export/phase_shells.hpp"
#include "core/export/vertex_fans.hpp"
#include "test_export_mesh_support.hpp"

namespace corvalith::exporting {
namespace {

using mesh_test::phase_map;

// The fan count at a point: the number of distinct fans among its faces.
int fan_count(VoxelMask mask) {
    std::set<int> fans;
    for (std::int8_t fan : vertex_fans(mask).fan) {
        if (fan >= 0) fans.insert(fan);
    }
    return static_cast<int>(fans.size());
}

TEST(VertexFans, CountsOneFanPerPieceOfSurfaceAtThePoint) {
    EXPECT_EQ(fan_count(0x00), 0);
    EXPECT_EQ(fan_count(0xFF), 0);
    EXPECT_EQ(fan_count(0x01), 1);                    // one voxel's corner
    EXPECT_EQ(fan_count(0xFE), 1);                    // the hollow corner of seven
    EXPECT_EQ(fan_count(0x01 | 0x80), 2);             // two voxels touching at the point only
    EXPECT_EQ(fan_count(0x01 | 0x08 | 0x20), 3);      // three touching along edges only
    EXPECT_EQ(fan_count(0x01 | 0x02), 1);             // face to face
    EXPECT_EQ(fan_count(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40), 1);
    EXPECT_EQ(fan_count(0x01 | 0x08 | 0x20 | 0x40), 4);  // a checkerboard: four voxels, apart
}

TEST(VertexFans, MarksEdgeContactsAndWhetherTheirSidesJoinAtThePoint) {
    // Voxels (0,0,0) and (0,1,1) relative to the point touch along the x half-edge towards -x.
    const VertexFans& apart = vertex_fans(0x01 | 0x08);
    EXPECT_TRUE(apart.has_edge_contact);
    EXPECT_FALSE(apart.joined[0]);
    // With the two voxels of the +x side filled, the two sides meet in one fan at the point.
    const VertexFans& joined = vertex_fans(0x01 | 0x08 | 0xF0);
    EXPECT_TRUE(joined.has_edge_contact);
    EXPECT_TRUE(joined.joined[0]);
    EXPECT_FALSE(vertex_fans(0x01 | 0x02).has_edge_contact);
}

struct ShellFacts {
    bool manifold = true;
    std::string fault;
    double volume = 0;
};

// The checks of one shell by vertex index, and its enclosed volume.
ShellFacts facts(const ShellMesh& mesh, const PhaseShell& shell) {
    ShellFacts out;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> link;  // vertex -> next -> after
    for (std::uint64_t t = shell.first_triangle; t < shell.first_triangle + shell.triangle_count; ++t) {
        const auto& tri = mesh.triangles[t];
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t a = tri[c], b = tri[(c + 1) % 3], d = tri[(c + 2) % 3];
            if (a < shell.first_vertex || a >= shell.first_vertex + shell.vertex_count) out.fault = "vertex outside shell";
            ++directed[{a, b}];
            if (!link[a].emplace(b, d).second) out.fault = "a vertex's link repeats an edge";
        }
        const auto& p = mesh.positions[tri[0]];
        const auto& q = mesh.positions[tri[1]];
        const auto& r = mesh.positions[tri[2]];
        // Six times the signed volume of the tetrahedron with the origin: exact for the small dyadic
        // coordinates of these grids, so the total is exact too.
        out.volume += (double{p[0]} * (double{q[1]} * r[2] - double{q[2]} * r[1]) -
                       double{p[1]} * (double{q[0]} * r[2] - double{q[2]} * r[0]) +
                       double{p[2]} * (double{q[0]} * r[1] - double{q[1]} * r[0]));
    }
    out.volume /= 6;
    for (const auto& [edge, count] : directed) {
        if (count != 1) out.fault = "a directed edge used twice";
        if (directed.find({edge.second, edge.first}) == directed.end()) out.fault = "an edge without its reverse";
    }
    for (const auto& [vertex, next] : link) {
        // One fan: following the link from any neighbour goes round all of them once.
        std::uint32_t at = next.begin()->first;
        std::size_t steps = 0;
        do {
            const auto found = next.find(at);
            if (found == next.end()) break;
            at = found->second;
            ++steps;
        } while (at != next.begin()->first && steps <= next.size());
        if (steps != next.size()) out.fault = "a vertex with more than one fan";
    }
    out.manifold = out.fault.empty();
    return out;
}

// Every shell closed, manifold and of its voxels' volume, merged and not; merging never adds
// triangles.
void expect_closed_shells(const sample::PhaseMap& map, const std::string& label) {
    EXPECT_LE(phase_shells(map, {0.0, 0.0, 0.0}, 1.0, true).triangles.size(),
              phase_shells(map, {0.0, 0.0, 0.0}, 1.0, false).triangles.size())
        << label;
    for (bool merge : {false, true}) {
        const ShellMesh mesh = phase_shells(map, {0.0, 0.0, 0.0}, 1.0, merge);
        ASSERT_EQ(mesh.triangles.size(), mesh.sides.size());
        std::size_t phases_present = 0;
        for (std::size_t phase = 0; phase < map.phases.size(); ++phase) {
            phases_present += std::count(map.grid.begin(), map.grid.end(), static_cast<std::int32_t>(phase)) > 0;
        }
        ASSERT_EQ(mesh.shells.size(), phases_present) << label;
        for (const PhaseShell& shell : mesh.shells) {
            const ShellFacts found = facts(mesh, shell);
            EXPECT_TRUE(found.manifold) << label << " merge " << merge << " phase " << shell.phase << ": " << found.fault;
            const auto voxels = std::count(map.grid.begin(), map.grid.end(), shell.phase);
            EXPECT_DOUBLE_EQ(found.volume, static_cast<double>(voxels)) << label << " merge " << merge;
        }
    }
}

TEST(PhaseShells, OneVoxelIsACubeOfTwelveTriangles) {
    const ShellMesh mesh = phase_shells(phase_map({1, 1, 1}, {0}), {0.0, 0.0, 0.0}, 1.0, true);
    ASSERT_EQ(mesh.shells.size(), 1u);
    EXPECT_EQ(mesh.triangles.size(), 12u);
    EXPECT_EQ(mesh.positions.size(), 8u);
}

TEST(PhaseShells, ABoxOfOnePhaseMergesToTwelveTriangles) {
    const sample::PhaseMap map = phase_map({5, 3, 4}, std::vector<std::int32_t>(60, 1));
    EXPECT_EQ(phase_shells(map, {0.0, 0.0, 0.0}, 1.0, true).triangles.size(), 12u);
    EXPECT_EQ(phase_shells(map, {0.0, 0.0, 0.0}, 1.0, false).triangles.size(), 2u * 2 * (15 + 20 + 12));
}

TEST(PhaseShells, AFaceBetweenPhasesIsInBothShellsFacingEachWay) {
    const ShellMesh mesh = phase_shells(phase_map({2, 1, 1}, {0, 1}), {0.0, 0.0, 0.0}, 1.0, true);
    ASSERT_EQ(mesh.shells.size(), 2u);
    auto has_side = [&](const PhaseShell& shell, std::uint8_t side) {
        for (std::uint64_t t = shell.first_triangle; t < shell.first_triangle + shell.triangle_count; ++t) {
            if (mesh.sides[t] == side && mesh.positions[mesh.triangles[t][0]][0] == 1.0f) return true;
        }
        return false;
    };
    EXPECT_TRUE(has_side(mesh.shells[0], 1));   // +x out of the first voxel
    EXPECT_TRUE(has_side(mesh.shells[1], 0));   // -x out of the second
    expect_closed_shells(phase_map({2, 1, 1}, {0, 1}), "two voxels");
}

TEST(PhaseShells, SplitAtEdgeAndCornerContacts) {
    expect_closed_shells(phase_map({2, 2, 1}, {0, 1, 1, 0}), "edge contact");
    expect_closed_shells(phase_map({2, 2, 2}, {0, 1, 1, 1, 1, 1, 1, 0}), "corner contact");
    expect_closed_shells(phase_map({2, 2, 2}, {0, 1, 1, 0, 1, 0, 0, 1}), "checkerboard");
}

TEST(PhaseShells, AnEdgeContactJoinedAtBothEndsTakesAQuarterPoint) {
    // Phase 0 fills the bottom and top layers and two diagonal voxels between them: the two
    // sides of the middle layer's vertical edge meet again through both layers.
    const std::vector<std::int32_t> grid{0, 0, 0,  0, 1, 0,  0, 1, 0,  0, 0, 0};
    const sample::PhaseMap map = phase_map({2, 2, 3}, grid);
    expect_closed_shells(map, "joined edge contact");
    const ShellMesh mesh = phase_shells(map, {0.0, 0.0, 0.0}, 1.0, false);
    std::vector<std::array<float, 3>> off_lattice;
    for (const auto& p : mesh.positions) {
        if (p[0] != std::floor(p[0]) || p[1] != std::floor(p[1]) || p[2] != std::floor(p[2])) off_lattice.push_back(p);
    }
    ASSERT_EQ(off_lattice.size(), 1u);
    EXPECT_EQ(off_lattice[0], (std::array<float, 3>{1.0f, 1.0f, 1.25f}));
}

TEST(PhaseShells, RandomGridsGiveClosedManifoldShells) {
    std::mt19937 random(27);
    for (int round = 0; round < 40; ++round) {
        const sample::GridDims dims{2 + random() % 4, 2 + random() % 4, 2 + random() % 4};
        const std::uint32_t phases = 2 + random() % 2;
        std::vector<std::int32_t> grid(dims.nx * dims.ny * dims.nz);
        for (std::int32_t& phase : grid) phase = static_cast<std::int32_t>(random() % phases);
        expect_closed_shells(phase_map(dims, grid), "round " + std::to_string(round));
    }
}

TEST(PhaseShells, MergingKeepsTheBoxVolumeWithFewerTriangles) {
    std::vector<std::int32_t> grid(6 * 6 * 6, 0);
    for (std::size_t i = 0; i < grid.size(); i += 7) grid[i] = 1;
    const sample::PhaseMap map = phase_map({6, 6, 6}, grid);
    const ShellMesh merged = phase_shells(map, {0.0, 0.0, 0.0}, 1.0, true);
    const ShellMesh unmerged = phase_shells(map, {0.0, 0.0, 0.0}, 1.0, false);
    EXPECT_LT(merged.triangles.size(), unmerged.triangles.size());
    double total = 0;
    for (const PhaseShell& shell : merged.shells) total += facts(merged, shell).volume;
    EXPECT_DOUBLE_EQ(total, 216.0);
}

TEST(PhaseShells, RefusesAMeshLargerThanTheMachineBeforeBuildingIt) {
    const sample::PhaseMap map = phase_map({2, 1, 1}, {0, 1});
    EXPECT_NO_THROW(require_shells_fit("export_glb", map, 300));
    // A writer that needed a terabyte per face could hold no mesh at all.
    try {
        require_shells_fit("export_glb", map, std::uint64_t{1} << 40);
        ADD_FAILURE() << "no refusal";
    } catch (const TooLarge& refused) {
        EXPECT_EQ(std::string(refused.what()).rfind("export_glb: a grid of 2 x 1 x 1 voxels cannot be held in memory (", 0),
                  0u)
            << refused.what();
    }
}

}  // namespace
}  // namespace corvalith::exporting
