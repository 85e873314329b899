// STL encodings of the boundary surface and the export call that writes them.
#include "core/export/stl.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/export/file_output.hpp"
#include "core/json/number_text.hpp"

namespace corvalith::exporting {

namespace {

constexpr std::size_t HEADER_SIZE = 80;
constexpr std::size_t FACET_SIZE = 50;  // twelve binary32 values and a 16-bit attribute word

// Nearest binary32, also for magnitudes beyond its range, where a plain conversion is undefined.
float to_binary32(double value) {
    constexpr double LARGEST = std::numeric_limits<float>::max();
    // Halfway between the largest binary32 and 2^128; the tie rounds to even, which is infinity.
    constexpr double HALFWAY_TO_INFINITY = LARGEST + 0x1p103;
    const double magnitude = std::fabs(value);
    const float sign = std::signbit(value) ? -1.0f : 1.0f;
    if (magnitude >= HALFWAY_TO_INFINITY) return sign * std::numeric_limits<float>::infinity();
    if (magnitude > LARGEST) return sign * std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

char* put_u32(char* out, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) out[byte] = static_cast<char>((value >> (8 * byte)) & 0xFFu);
    return out + 4;
}

char* put_point(char* out, const Point& point) {
    for (double coordinate : point) out = put_u32(out, std::bit_cast<std::uint32_t>(to_binary32(coordinate)));
    return out;
}

std::string stl_header(std::string_view name) {
    std::string header = "corvalith ";
    header.append(name.substr(0, HEADER_SIZE - std::min(header.size(), HEADER_SIZE)));
    header.resize(HEADER_SIZE, '\0');
    return header;
}

std::size_t longest(const std::vector<std::string>& texts) {
    std::size_t width = 0;
    for (const std::string& text : texts) width = std::max(width, text.size());
    return width;
}

// Line 1 of a facet for a face normal to `axis` with the given sign.
std::string facet_normal_line(int axis, int sign) {
    const Point normal = LatticeFace{axis, sign, 0, {}}.normal();
    return "  facet normal " + json::fixed6(normal[0]) + " " + json::fixed6(normal[1]) + " " +
           json::fixed6(normal[2]) + "\n";
}

}  // namespace

Result<std::string> binary_stl(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                               std::string_view name) {
    const std::uint64_t facets = 2 * boundary_quad_count(map);
    if (facets > std::numeric_limits<std::uint32_t>::max()) {
        return operating_failure("export_stl: " + std::to_string(facets) +
                                 " facets exceed the 32-bit facet count of binary STL");
    }
    std::string bytes = stl_header(name);
    bytes.reserve(HEADER_SIZE + 4 + FACET_SIZE * facets);
    char count[4];
    put_u32(count, static_cast<std::uint32_t>(facets));
    bytes.append(count, 4);

    boundary_quads(map, min_corner, voxel_size, [&](const BoundaryQuad& quad) {
        for (const auto& corners : facet_corners(quad.normal)) {
            char record[FACET_SIZE] = {};  // the attribute word stays 0
            char* out = put_point(record, quad.normal);
            for (int corner : corners) out = put_point(out, quad.corners[corner]);
            bytes.append(record, FACET_SIZE);
        }
    });
    return bytes;
}

std::string ascii_stl(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                      std::string_view name) {
    static constexpr std::string_view LOOP_START = "    outer loop\n";
    static constexpr std::string_view VERTEX = "\t  vertex ";
    static constexpr std::string_view LOOP_END = "    endloop\n  endfacet\n";

    const PlaneTexts texts = plane_texts(lattice_planes(map, min_corner, voxel_size));
    std::array<std::string, 6> normal_lines;  // [2 * axis + (sign > 0)]
    for (int axis = 0; axis < 3; ++axis) {
        normal_lines[2 * axis] = facet_normal_line(axis, -1);
        normal_lines[2 * axis + 1] = facet_normal_line(axis, 1);
    }

    // An upper bound of the size, so the text grows once.
    std::size_t normal_width = 0;
    for (const std::string& line : normal_lines) normal_width = std::max(normal_width, line.size());
    const std::size_t vertex_width = VERTEX.size() + longest(texts[0]) + longest(texts[1]) + longest(texts[2]) + 3;
    const std::size_t facet_width = normal_width + LOOP_START.size() + 3 * vertex_width + LOOP_END.size();
    std::string text;
    text.reserve(2 * (name.size() + 10) + 2 * boundary_quad_count(map) * facet_width);

    text.append("solid ").append(name).append("\n");
    for_each_boundary_face(map, [&](const LatticeFace& face) {
        const std::string& normal_line = normal_lines[2 * face.axis + (face.normal_sign > 0 ? 1 : 0)];
        for (const auto& corners : facet_corners(face.normal())) {
            text.append(normal_line).append(LOOP_START);
            for (int corner : corners) {
                const LatticePoint point = face.corner(corner);
                text.append(VERTEX).append(texts[0][point[0]]).append(" ").append(texts[1][point[1]]);
                text.append(" ").append(texts[2][point[2]]).append("\n");
            }
            text.append(LOOP_END);
        }
    });
    text.append("endsolid ").append(name).append("\n");
    return text;
}

Status export_stl(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                  double voxel_size, std::optional<double> scale_m, bool binary) {
    if (name.empty()) return invalid_input("export_stl: name required");
    if (voxel_size <= 0) return invalid_input("export_stl: voxel_size must be positive");
    Result<sample::PhaseMap> map = sample::voxel_phase_map(name, bounds, voxel_size, scale_m);
    if (!map) return std::move(map).failure();

    if (!binary) return write_file(out_path, ascii_stl(*map, bounds.min, voxel_size, name), Parents::Create);
    Result<std::string> bytes = binary_stl(*map, bounds.min, voxel_size, name);
    if (!bytes) return std::move(bytes).failure();
    return write_file(out_path, *bytes, Parents::Keep);
}

}  // namespace corvalith::exporting
