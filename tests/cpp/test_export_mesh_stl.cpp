// STL encodings: the binary layout byte for byte (header rule, count, little-endian binary32
// facets) and the exact ASCII lines.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <sstream>

#include "core/export/stl.hpp"
#include "test_export_mesh_support.hpp"

namespace corvalith::exporting {
namespace {

using mesh_test::collect_quads;
using mesh_test::phase_map;

// Little-endian: the byte at `offset + 3` is shifted in first and ends up most significant. For
// example, bytes 0C 00 00 00 read as 12.
std::uint32_t read_u32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int byte = 3; byte >= 0; --byte) value = value << 8 | static_cast<unsigned char>(bytes[offset + byte]);
    return value;
}

// The 32 bits are reinterpreted as an IEEE binary32, with no numeric conversion.
float read_f32(const std::string& bytes, std::size_t offset) { return std::bit_cast<float>(read_u32(bytes, offset)); }

// A failed result is recorded as a test failure, and an empty string is returned so later checks
// fail instead of dereferencing the error.
std::string binary(const sample::PhaseMap& map, const Point& low, double size, std::string_view name) {
    Result<std::string> bytes = binary_stl(map, low, size, name);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::string();
}

// `getline` drops each newline, and a final newline adds no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// 684 bytes = 80 header + 4 facet count + 12 facets * 50 bytes. The header is the 15 characters of
// "corvalith Steel" plus 65 zero bytes.
TEST(BinaryStl, OneVoxelIs684BytesWithTwelveAxisFacets) {
    const std::string bytes = binary(phase_map({1, 1, 1}, {0}), {0, 0, 0}, 1.0, "Steel");
    ASSERT_EQ(bytes.size(), 684u);
    EXPECT_EQ(bytes.substr(0, 80), std::string("corvalith Steel") + std::string(65, '\0'));
    EXPECT_EQ(read_u32(bytes, 80), 12u);
    const std::set<std::array<float, 3>> axis_normals{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                                      {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (std::size_t facet = 0; facet < 12; ++facet) {
        // Each 50-byte facet holds a 12-byte normal, three 12-byte vertices, then 2 attribute
        // bytes that must be zero.
        const std::size_t at = 84 + 50 * facet;
        const std::array<float, 3> normal{read_f32(bytes, at), read_f32(bytes, at + 4), read_f32(bytes, at + 8)};
        EXPECT_EQ(axis_normals.count(normal), 1u);
        EXPECT_EQ(bytes.substr(at + 48, 2), std::string(2, '\0'));
    }
}

// Each quad gives two facets. With size 0.25 and this offset every coordinate is exact in
// binary32, so the float comparisons are exact.
TEST(BinaryStl, FacetsFollowTheQuadsWithTheirCornersCounterClockwise) {
    const sample::PhaseMap map = phase_map({2, 1, 1}, {0, 1});
    const std::string bytes = binary(map, {0.5, -2, 3}, 0.25, "x");
    const auto quads = collect_quads(map, {0.5, -2, 3}, 0.25);
    ASSERT_EQ(bytes.size(), 84 + 50 * 2 * quads.size());
    std::size_t at = 84;
    for (const BoundaryQuad& quad : quads) {
        for (const auto& corners : facet_corners(quad.normal)) {
            for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(read_f32(bytes, at + 4 * axis), quad.normal[axis]);
            for (int vertex = 0; vertex < 3; ++vertex) {
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_EQ(read_f32(bytes, at + 12 + 12 * vertex + 4 * axis),
                              static_cast<float>(quad.corners[corners[vertex]][axis]));
                }
            }
            at += 50;
        }
    }
}

TEST(BinaryStl, TheFirstFacetIsReversedForAHullFacePointingDownX) {
    // The x face at x = 0 points to -x, against its corner order: facets (A, C, B) and (A, D, C).
    const std::string bytes = binary(phase_map({1, 1, 1}, {0}), {0, 0, 0}, 1.0, "s");
    // The first 48 bytes are the normal (-1,0,0), then A (0,0,0), C (0,1,1) and B (0,1,0).
    const std::array<float, 12> first{-1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0};
    for (std::size_t value = 0; value < 12; ++value) EXPECT_EQ(read_f32(bytes, 84 + 4 * value), first[value]) << value;
}

TEST(BinaryStl, CoordinatesAreRoundedToNearestBinary32) {
    const double low = 123456.789;
    const std::string bytes = binary(phase_map({1, 1, 1}, {0}), {low, 0, 0}, 0.001, "s");
    // Offset 84 + 12 is the x of the first vertex, which is corner A and therefore equals `low`.
    EXPECT_EQ(read_f32(bytes, 84 + 12), static_cast<float>(low));
    // This confirms the value really changed in rounding, so the line above is not trivially true.
    EXPECT_NE(static_cast<double>(read_f32(bytes, 84 + 12)), low);
}

TEST(BinaryStl, CoordinatesBeyondBinary32BecomeTheLargestValueOrInfinity) {
    // This double lies just above the largest float but nearer to it than to the overflow point,
    // so rounding to nearest gives the largest value. -1e300 lies far beyond and becomes
    // -infinity.
    const std::string near = binary(phase_map({1, 1, 1}, {0}), {3.4028235e38, 0, 0}, 1.0, "s");
    EXPECT_EQ(read_f32(near, 84 + 12), std::numeric_limits<float>::max());
    const std::string far = binary(phase_map({1, 1, 1}, {0}), {-1e300, 0, 0}, 1.0, "s");
    EXPECT_EQ(read_f32(far, 84 + 12), -std::numeric_limits<float>::infinity());
}

struct HeaderCase {
    std::string name;
    std::string header;
};

class BinaryStlHeader : public testing::TestWithParam<HeaderCase> {};

// The header is "corvalith " plus the name, cut or zero-padded to exactly 80 bytes. The facet
// count must still follow at offset 80.
TEST_P(BinaryStlHeader, IsTheFirst80BytesOfTheTextPaddedWithZeros) {
    const std::string bytes = binary(phase_map({1, 1, 1}, {0}), {0, 0, 0}, 1.0, GetParam().name);
    EXPECT_EQ(bytes.substr(0, 80), GetParam().header);
    EXPECT_EQ(read_u32(bytes, 80), 12u);
}

// The cases are an empty name, a name that exactly fills the header, and a name one byte too long.
INSTANTIATE_TEST_SUITE_P(
    Names, BinaryStlHeader,
    testing::Values(HeaderCase{"", std::string("corvalith ") + std::string(70, '\0')},
                    HeaderCase{std::string(70, 'n'), "corvalith " + std::string(70, 'n')},
                    HeaderCase{std::string(71, 'n'), "corvalith " + std::string(70, 'n')},
                    // The cut falls inside the two bytes of the last character.
                    HeaderCase{std::string(69, 'n') + "\xc3\xa9", "corvalith " + std::string(69, 'n') + "\xc3"}));

// Vertices appear in the same reversed order as the binary facets: A, C, B. Numbers print with six
// decimals.
TEST(AsciiStl, OneVoxelHasItsExactLines) {
    const std::string text = ascii_stl(phase_map({1, 1, 1}, {0}), {0, 0, 0}, 1.0, "Steel");
    const std::string first_facet =
        "solid Steel\n"
        "  facet normal -1.000000 0.000000 0.000000\n"
        "    outer loop\n"
        "\t  vertex 0.000000 0.000000 0.000000\n"
        "\t  vertex 0.000000 1.000000 1.000000\n"
        "\t  vertex 0.000000 1.000000 0.000000\n"
        "    endloop\n"
        "  endfacet\n";
    EXPECT_EQ(text.substr(0, first_facet.size()), first_facet);
    const std::string last_facet =
        "  facet normal 0.000000 0.000000 1.000000\n"
        "    outer loop\n"
        "\t  vertex 0.000000 0.000000 1.000000\n"
        "\t  vertex 1.000000 1.000000 1.000000\n"
        "\t  vertex 0.000000 1.000000 1.000000\n"
        "    endloop\n"
        "  endfacet\n"
        "endsolid Steel\n";
    ASSERT_GE(text.size(), last_facet.size());
    EXPECT_EQ(text.substr(text.size() - last_facet.size()), last_facet);
    // One solid line and one endsolid line, plus seven lines per facet: facet, outer loop, three
    // vertices, endloop and endfacet.
    EXPECT_EQ(lines_of(text).size(), 2u + 12 * 7);
    // Lines end with a bare line feed.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(AsciiStl, PrintsTheDoublesNotTheirBinary32Rounding) {
    const std::string text = ascii_stl(phase_map({1, 1, 1}, {0}), {123456.789, -0.25, 1e7}, 0.001, "s");
    EXPECT_EQ(lines_of(text)[3], "\t  vertex 123456.789000 -0.250000 10000000.000000");
}

TEST(AsciiStl, MatchesTheBinaryFacetsInOrder) {
    // Three phases on a 2 x 2 x 1 grid with half-unit voxels. Every coordinate is a multiple of
    // 0.5, so six decimals parse back exactly.
    const sample::PhaseMap map = phase_map({2, 2, 1}, {0, 1, 1, 2});
    const std::string bytes = binary(map, {0, 0, 0}, 0.5, "m");
    const std::vector<std::string> lines = lines_of(ascii_stl(map, {0, 0, 0}, 0.5, "m"));
    // The facet count is taken from the binary header, so both encodings must agree on it.
    ASSERT_EQ(lines.size(), 2 + 7 * std::size_t{read_u32(bytes, 80)});
    for (std::size_t facet = 0; facet < read_u32(bytes, 80); ++facet) {
        std::istringstream normal(lines[1 + 7 * facet].substr(std::strlen("  facet normal ")));
        for (int axis = 0; axis < 3; ++axis) {
            double value = 0;
            normal >> value;
            // The parsed double is rounded to binary32 before comparing, just as the binary writer
            // rounds.
            EXPECT_EQ(static_cast<float>(value), read_f32(bytes, 84 + 50 * facet + 4 * axis));
        }
        for (int vertex = 0; vertex < 3; ++vertex) {
            std::istringstream line(lines[3 + 7 * facet + vertex].substr(std::strlen("\t  vertex ")));
            for (int axis = 0; axis < 3; ++axis) {
                double value = 0;
                line >> value;
                EXPECT_EQ(static_cast<float>(value), read_f32(bytes, 84 + 50 * facet + 12 + 12 * vertex + 4 * axis));
            }
        }
    }
}

}  // namespace
}  // namespace corvalith::exporting
