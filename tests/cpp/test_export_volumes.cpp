// The volume writers' encodings: the pretty JSON sidecar, raw float32 bytes in x-fastest order,
// the VTK header and blocks, the tiled transpose and the sidecar path rule.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "core/export/file_output.hpp"
#include "core/export/raw_volume.hpp"
#include "core/export/vtk.hpp"
#include "core/export/x_fastest.hpp"
#include "core/json/pretty.hpp"

namespace corvalith::exporting {
namespace {

// A phase map whose index at (x, y, z) is x + 10 y + 100 z, so every voxel says where it is.
sample::PhaseMap positional_map(std::uint64_t nx, std::uint64_t ny, std::uint64_t nz) {
    sample::PhaseMap map;
    map.dims = {nx, ny, nz};
    // Each value is written through dims.index, so the map is right whatever layout index uses;
    // voxel (2, 1, 3) holds 2 + 10 + 300 = 312, and values stay distinct while nx and ny are at
    // most 10.
    map.grid.resize(nx * ny * nz);
    for (std::uint64_t x = 0; x < nx; ++x)
        for (std::uint64_t y = 0; y < ny; ++y)
            for (std::uint64_t z = 0; z < nz; ++z) map.grid[map.dims.index(x, y, z)] = static_cast<std::int32_t>(x + 10 * y + 100 * z);
    map.phases = {"a"};
    return map;
}

// Rebuilds the float at slot position from four little-endian bytes, taking byte 3 first so byte 0
// lands in the low bits, which reads the same on any host: bytes 00 00 80 3f give 0x3f800000,
// which is 1.0f.
float float_at(const std::string& bytes, std::size_t position) {
    std::uint32_t bits = 0;
    for (int byte = 3; byte >= 0; --byte) bits = (bits << 8) | static_cast<unsigned char>(bytes[4 * position + byte]);
    return std::bit_cast<float>(bits);
}

// Pins the whole text: keys come out in alphabetical order, each level indents two spaces, every
// array element sits on its own line, whole doubles such as 0 keep a trailing .0 while shape_xyz
// prints integers, and bounds is the min corner then the max corner.
TEST(Sidecar, ExampleLineForLine) {
    sample::PhaseMap map;
    map.dims = {2, 2, 4};
    map.grid.assign(16, 0);
    map.phases = {"Steel"};
    const sample::Bounds bounds{{0, 0, 0}, {0.01, 0.01, 0.02}};
    EXPECT_EQ(sidecar_text("Steel", bounds, 0.005, "phase", map),
              "{\n"
              "  \"bounds\": [\n"
              "    [\n"
              "      0.0,\n"
              "      0.0,\n"
              "      0.0\n"
              "    ],\n"
              "    [\n"
              "      0.01,\n"
              "      0.01,\n"
              "      0.02\n"
              "    ]\n"
              "  ],\n"
              "  \"dtype\": \"float32\",\n"
              "  \"layout\": \"x-fastest\",\n"
              "  \"mode\": \"phase\",\n"
              "  \"name\": \"Steel\",\n"
              "  \"phase_names\": [\n"
              "    \"Steel\"\n"
              "  ],\n"
              "  \"shape_xyz\": [\n"
              "    2,\n"
              "    2,\n"
              "    4\n"
              "  ],\n"
              "  \"voxel_size_m\": 0.005\n"
              "}");
}

// NaN and both infinities have no JSON form and come out as null, in bounds and voxel_size_m
// alike; 1e-6 keeps its exponent form, 0 prints as 0.0 and negative zero keeps its sign.
TEST(Sidecar, NonFiniteNumbersAreNull) {
    const sample::PhaseMap map = positional_map(1, 1, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string text = sidecar_text("a", {{nan, -inf, 1e-6}, {inf, 0, -0.0}}, inf, "m", map);
    EXPECT_NE(text.find("    [\n      null,\n      null,\n      1e-6\n    ],\n    [\n      null,\n      0.0,\n      -0.0\n    ]"),
              std::string::npos);
    EXPECT_NE(text.find("\"voxel_size_m\": null\n}"), std::string::npos);
}

TEST(PrettyJson, StringEscapes) {
    const std::string text = json::write_pretty(json::Value(
        "q\" b\\ /\b\f\n\r\t\x01\x1f\x7f \xC3\xA9 \xE2\x80\x94"));
    EXPECT_EQ(text, "\"q\\\" b\\\\ /\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9 \xE2\x80\x94\"");
}

// Empty arrays and objects print as [] and {} on one line at any depth, a bare top-level array
// included, while non-empty ones open a line and indent two more spaces per level.
TEST(PrettyJson, NestingAndEmptyContainers) {
    json::Object inner;
    inner.set("k", json::Array{});
    json::Object outer;
    outer.set("a", json::Array{json::Value(inner), json::Value(json::Object{}), std::int64_t{-3}, true, nullptr});
    EXPECT_EQ(json::write_pretty(outer),
              "{\n  \"a\": [\n    {\n      \"k\": []\n    },\n    {},\n    -3,\n    true,\n    null\n  ]\n}");
    EXPECT_EQ(json::write_pretty(json::Value(json::Array{})), "[]");
}

// 3 × 2 × 5 is 30 voxels of 4 bytes each; slot k is x = k % 3, y = (k / 3) % 2, z = k / 6, so slot
// 7 is (1, 0, 1) and holds 101.0f.
TEST(RawVolume, PhaseIndicesInXFastestOrder) {
    const sample::PhaseMap map = positional_map(3, 2, 5);
    const std::string bytes = raw_volume_bytes(map, "phase");
    ASSERT_EQ(bytes.size(), 4u * 30);
    for (std::uint64_t k = 0; k < 30; ++k) {
        const std::uint64_t x = k % 3, y = (k / 3) % 2, z = k / 6;
        EXPECT_EQ(float_at(bytes, k), static_cast<float>(x + 10 * y + 100 * z));
    }
    // Little-endian binary32: 1.0f is 00 00 80 3f.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x00\x00\x80\x3f", 4));
}

// Occupancy writes 1.0f even at voxel (0, 0, 0), whose phase index is 0; only the exact lowercase
// mode selects it, as Occupancy with a capital gives the same bytes as phase.
TEST(RawVolume, OccupancyIsExactAndCaseSensitive) {
    const sample::PhaseMap map = positional_map(2, 2, 2);
    const std::string occupancy = raw_volume_bytes(map, "occupancy");
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(float_at(occupancy, k), 1.0f);
    EXPECT_EQ(raw_volume_bytes(map, "Occupancy"), raw_volume_bytes(map, "phase"));
}

// Each position is turned back into x, y, z in x-fastest order and checked against the voxel's
// dims.index; a failed set insert would mean a repeated position, and the final count of 37 × 3 ×
// 18 = 1998 shows none is skipped.
TEST(VoxelWalks, TiledWalkVisitsEveryVoxelOnceAtItsFilePosition) {
    const sample::GridDims dims{37, 3, 18};
    std::set<std::uint64_t> positions;
    for_each_voxel_tiled(dims, [&](std::uint64_t position, std::uint64_t voxel) {
        const std::uint64_t x = position % dims.nx, y = (position / dims.nx) % dims.ny, z = position / (dims.nx * dims.ny);
        EXPECT_EQ(voxel, dims.index(x, y, z));
        EXPECT_TRUE(positions.insert(position).second);
    });
    EXPECT_EQ(positions.size(), 37u * 3 * 18);
}

// More z planes than one block holds, and a last block that is not full.
TEST(VoxelWalks, InFileOrderAcrossBlocks) {
    const sample::PhaseMap map = positional_map(3, 4, 2 * VOXEL_TILE + 3);
    std::vector<std::int32_t> ordered;
    for_each_in_file_order(map.dims, map.grid, [&](std::int32_t value) { ordered.push_back(value); });
    ASSERT_EQ(ordered.size(), map.grid.size());
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(ordered.size()); ++k) {
        // Slot k holds x = k % 3, y = (k / 3) % 4, z = k / 12; slot 13 is (1, 0, 1) and holds 101.
        EXPECT_EQ(ordered[k], k % 3 + 10 * ((k / 3) % 4) + 100 * (k / 12));
    }
}

// The title is corvalith plus the name bytes as given; DIMENSIONS is the grid shape, ORIGIN the
// bounds minimum, SPACING the voxel size on all three axes, POINT_DATA the voxel count, then one
// int index per line in x-fastest order.
TEST(Vtk, HeaderAndPhaseBlock) {
    const sample::PhaseMap map = positional_map(2, 1, 1);
    EXPECT_EQ(vtk_phase_text("Steel \xC3\xA9", {{0, 0, 0}, {0.002, 0.001, 0.001}}, 0.001, map),
              "# vtk DataFile Version 3.0\n"
              "corvalith Steel \xC3\xA9\n"
              "ASCII\n"
              "DATASET STRUCTURED_POINTS\n"
              "DIMENSIONS 2 1 1\n"
              "ORIGIN 0 0 0\n"
              "SPACING 0.001 0.001 0.001\n"
              "POINT_DATA 2\n"
              "SCALARS phase_id int 1\n"
              "LOOKUP_TABLE default\n"
              "0\n"
              "1\n");
}

// Numbers print in shortest plain decimal with no exponent and no trailing .0, unlike the sidecar:
// 1e-7 becomes 0.0000001, 1e20 all 21 digits, and voxel size 2 gives SPACING 2 2 2.
TEST(Vtk, OriginInShortestPlainForm) {
    const std::string text = vtk_phase_text("a", {{-0.05, 1e-7, 1e20}, {0, 0, 0}}, 2, positional_map(1, 1, 1));
    EXPECT_NE(text.find("\nORIGIN -0.05 0.0000001 100000000000000000000\nSPACING 2 2 2\n"), std::string::npos);
}

// Values placed through dims.index must print x fastest then z, with six fixed decimals; negative
// zero keeps its minus sign and the exact tie 0.0078125 comes out as 0.007812.
TEST(Vtk, PropertyBlockInPointOrder) {
    const sample::GridDims dims{2, 1, 2};
    std::vector<double> values(4);
    values[dims.index(0, 0, 0)] = 1.5;
    values[dims.index(1, 0, 0)] = -0.0;
    values[dims.index(0, 0, 1)] = 7850;
    values[dims.index(1, 0, 1)] = 0.0078125;
    EXPECT_EQ(vtk_property_text("Density_kg_m3", dims, values), "SCALARS Density_kg_m3 float 1\nLOOKUP_TABLE default\n"
                    "1.500000\n-0.000000\n7850.000000\n0.007812\n");
}

struct ExtensionCase {
    std::string path;
    std::string sidecar;
};

class SidecarPath : public ::testing::TestWithParam<ExtensionCase> {};
TEST_P(SidecarPath, ReplacesOrAppends) { EXPECT_EQ(replace_extension(GetParam().path, "json"), GetParam().sidecar); }
// Only the text after the last dot of the file name is replaced, else .json is appended: a dot in
// a directory does not count, .raw alone is extended, a trailing dot just receives json, and a
// .json path maps to itself.
INSTANTIATE_TEST_SUITE_P(Table, SidecarPath,
                         ::testing::Values(ExtensionCase{"out/vol.raw", "out/vol.json"},
                                           ExtensionCase{"out/vol", "out/vol.json"},
                                           ExtensionCase{"out/vol.f32.raw", "out/vol.f32.json"},
                                           ExtensionCase{"out/.raw", "out/.raw.json"},
                                           ExtensionCase{"out/vol.", "out/vol.json"},
                                           ExtensionCase{"out/vol.json", "out/vol.json"},
                                           ExtensionCase{"out.d/vol", "out.d/vol.json"},
                                           ExtensionCase{"vol.raw", "vol.json"}));

}  // namespace
}  // namespace corvalith::exporting
