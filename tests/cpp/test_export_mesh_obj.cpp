// OBJ and MTL texts: the documented examples, vertex merging checked against a plain merge by
// coordinate bits, phase groups, colours and the library reference.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>

#include "core/common/fault.hpp"
#include "core/export/obj.hpp"
#include "core/json/number_text.hpp"
#include "test_export_mesh_support.hpp"

namespace corvalith::exporting {
namespace {

using mesh_test::collect_quads;
using mesh_test::phase_map;

// The OBJ text the plain way: a map from the three coordinate bit patterns to the vertex number,
// filled corner by corner in quad order; faces grouped by phase, wound as their facets are.
std::string reference_obj(const sample::PhaseMap& map, const Point& low, double size, const std::string& name,
                          const std::string& library) {
    std::map<std::array<std::uint64_t, 3>, std::size_t> numbers;
    std::string vertices;
    std::vector<std::string> groups(map.phases.size());
    for (const BoundaryQuad& quad : collect_quads(map, low, size)) {
        std::array<std::size_t, 4> number{};
        for (int c = 0; c < 4; ++c) {
            const Point& corner = quad.corners[c];
            const std::array<std::uint64_t, 3> bits{std::bit_cast<std::uint64_t>(corner[0]),
                                                    std::bit_cast<std::uint64_t>(corner[1]),
                                                    std::bit_cast<std::uint64_t>(corner[2])};
            const auto [found, added] = numbers.try_emplace(bits, numbers.size() + 1);
            if (added) {
                vertices += "v " + json::fixed6(corner[0]) + " " + json::fixed6(corner[1]) + " " +
                            json::fixed6(corner[2]) + "\n";
            }
            number[c] = found->second;
        }
        // A..D runs counter-clockwise around +x, -y and +z; other faces are written A, D, C, B.
        const bool along = quad.normal[0] == 1 || quad.normal[1] == -1 || quad.normal[2] == 1;
        const std::array<int, 4> order = along ? std::array<int, 4>{0, 1, 2, 3} : std::array<int, 4>{0, 3, 2, 1};
        std::string& group = groups[static_cast<std::size_t>(quad.phase)];
        group += "f";
        for (int c : order) group += " " + std::to_string(number[c]);
        group += "\n";
    }
    std::string text = "mtllib " + library + "\n" + vertices;
    for (std::size_t phase = 0; phase < groups.size(); ++phase) {
        if (groups[phase].empty()) continue;
        text += "o " + name + "_" + map.phases[phase] + "\nusemtl " + map.phases[phase] + "\n" + groups[phase];
    }
    return text;
}

std::size_t count_lines_starting(const std::string& text, const std::string& prefix) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    }
    return count;
}

TEST(Mtl, SteelBlockHasTheHashedColours) {
    EXPECT_EQ(mtl_text({"Steel"}),
              "newmtl Steel\n"
              "Kd 0.7333 0.0745 0.2039\n"
              "Ka 0.1467 0.0149 0.0408\n"
              "Ks 0.5 0.5 0.5\n"
              "Ns 32\n"
              "\n");
}

TEST(Mtl, HasOneBlockPerPhaseInPhaseOrder) {
    const std::string text = mtl_text({"b", "a", "b"});
    EXPECT_EQ(count_lines_starting(text, "newmtl "), 3u);
    EXPECT_EQ(text.substr(0, text.size() / 3), text.substr(2 * text.size() / 3));
    EXPECT_EQ(text.find("newmtl a\n"), text.size() / 3);
}

TEST(Obj, UnitBoxHasEightVerticesAndSixOutwardFacesStartingAtXZero) {
    const std::string text = obj_text(phase_map({1, 1, 1}, {0}, {"Steel"}), {0, 0, 0}, 1.0, "Steel", "steel.mtl");
    EXPECT_EQ(text.substr(0, text.find("o ")),
              "mtllib steel.mtl\n"
              "v 0.000000 0.000000 0.000000\n"
              "v 0.000000 1.000000 0.000000\n"
              "v 0.000000 1.000000 1.000000\n"
              "v 0.000000 0.000000 1.000000\n"
              "v 1.000000 0.000000 0.000000\n"
              "v 1.000000 1.000000 0.000000\n"
              "v 1.000000 1.000000 1.000000\n"
              "v 1.000000 0.000000 1.000000\n");
    EXPECT_EQ(text.substr(text.find("o ")),
              "o Steel_Steel\n"
              "usemtl Steel\n"
              "f 1 4 3 2\n"
              "f 5 6 7 8\n"
              "f 1 5 8 4\n"
              "f 2 3 7 6\n"
              "f 1 2 6 5\n"
              "f 4 8 7 3\n");
}

class ObjSinglePhaseBox : public testing::TestWithParam<std::array<std::uint64_t, 3>> {};

TEST_P(ObjSinglePhaseBox, HasTheHullLatticePointsAndHullFaces) {
    const auto [nx, ny, nz] = GetParam();
    const std::string text =
        obj_text(phase_map({nx, ny, nz}, std::vector<std::int32_t>(nx * ny * nz, 0)), {0, 0, 0}, 0.5, "m", "m.mtl");
    EXPECT_EQ(count_lines_starting(text, "v "), (nx + 1) * (ny + 1) * (nz + 1) - (nx - 1) * (ny - 1) * (nz - 1));
    EXPECT_EQ(count_lines_starting(text, "f "), 2 * (ny * nz + nx * nz + nx * ny));
    EXPECT_EQ(count_lines_starting(text, "o "), 1u);
}

INSTANTIATE_TEST_SUITE_P(Dims, ObjSinglePhaseBox,
                         testing::Values(std::array<std::uint64_t, 3>{1, 1, 1}, std::array<std::uint64_t, 3>{2, 1, 1},
                                         std::array<std::uint64_t, 3>{3, 4, 5}, std::array<std::uint64_t, 3>{7, 1, 2}));

TEST(Obj, TwoByOneByOneBoxHasTwelveVerticesAndTenFaces) {
    const std::string text = obj_text(phase_map({2, 1, 1}, {0, 0}), {0, 0, 0}, 1.0, "m", "m.mtl");
    EXPECT_EQ(count_lines_starting(text, "v "), 12u);
    EXPECT_EQ(count_lines_starting(text, "f "), 10u);
}

TEST(Obj, TheFaceBetweenTwoPhasesIsListedOnlyInTheUpperGroup) {
    const sample::PhaseMap map = phase_map({2, 1, 1}, {0, 1}, {"a", "b"});
    const std::string text = obj_text(map, {0, 0, 0}, 1.0, "m", "m.mtl");
    EXPECT_EQ(text, reference_obj(map, {0, 0, 0}, 1.0, "m", "m.mtl"));
    const std::string group_b = text.substr(text.find("o m_b\n"));
    EXPECT_EQ(group_b.substr(0, group_b.find("f ")), "o m_b\nusemtl b\n");
    EXPECT_EQ(count_lines_starting(group_b, "f "), 6u);  // five hull faces and the inner one
    EXPECT_EQ(count_lines_starting(text, "f "), 11u);
    EXPECT_EQ(count_lines_starting(text, "o "), 2u);
}

TEST(Obj, APhaseWithoutFacesGetsNoObject) {
    const std::string text = obj_text(phase_map({1, 1, 2}, {2, 0}), {0, 0, 0}, 1.0, "m", "m.mtl");
    EXPECT_EQ(count_lines_starting(text, "o "), 2u);
    EXPECT_EQ(text.find("o m_b\n"), std::string::npos);
    EXPECT_LT(text.find("o m_a\n"), text.find("o m_c\n"));
}

TEST(Obj, MatchesTheMergeByCoordinateBitsOnARandomGrid) {
    std::mt19937 random(3);
    std::vector<std::int32_t> grid(6 * 5 * 4);
    for (auto& phase : grid) phase = static_cast<std::int32_t>(random() % 3);
    const sample::PhaseMap map = phase_map({6, 5, 4}, grid);
    const Point low{-0.3, 0.1, 7.0};
    EXPECT_EQ(obj_text(map, low, 0.1, "mix", "mix.mtl"), reference_obj(map, low, 0.1, "mix", "mix.mtl"));
}

TEST(Obj, LatticePointsRoundingToTheSameCoordinatesAreOneVertex) {
    // Near 1e16 doubles lie 2 apart, so planes 0.5 apart collapse onto each other.
    const sample::PhaseMap map = phase_map({5, 1, 3}, std::vector<std::int32_t>(15, 0));
    const Point low{1e16, 0, -1e16};
    const std::string text = obj_text(map, low, 0.5, "far", "far.mtl");
    EXPECT_EQ(text, reference_obj(map, low, 0.5, "far", "far.mtl"));
    // x planes fall on two doubles, z planes on two, y planes stay apart: eight corners in all.
    EXPECT_EQ(count_lines_starting(text, "v "), 8u);
}

TEST(Obj, FacesOutsideThePhaseListAreAnInternalFault) {
    EXPECT_THROW(obj_text(phase_map({1, 1, 1}, {3}, {"a"}), {0, 0, 0}, 1.0, "m", "m.mtl"), InternalFault);
}

struct ReferenceCase {
    std::string mtl_path;
    std::string reference;
};

class LibraryReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(LibraryReference, IsTheFinalComponent) {
    EXPECT_EQ(library_reference(GetParam().mtl_path), GetParam().reference);
}

INSTANTIATE_TEST_SUITE_P(Paths, LibraryReference,
                         testing::Values(ReferenceCase{"out/part.mtl", "part.mtl"}, ReferenceCase{"part.mtl", "part.mtl"},
                                         ReferenceCase{"a/b/.mtl", ".mtl"}, ReferenceCase{"out/\xc3\xa9.mtl", "\xc3\xa9.mtl"},
                                         ReferenceCase{"out/\xff.mtl", "material.mtl"}, ReferenceCase{"out/", "material.mtl"}));

}  // namespace
}  // namespace corvalith::exporting
