// OBJ and MTL texts of the boundary surface and the export call that writes them.
#include "core/export/obj.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <unordered_map>

#include "core/common/fault.hpp"
#include "core/common/platform.hpp"
#include "core/common/progress.hpp"
#include "core/export/file_output.hpp"
#include "core/export/phase_colour.hpp"
#include "core/json/number_text.hpp"
#include "core/text/unicode.hpp"

namespace corvalith::exporting {

namespace {

std::string colour_line(std::string_view key, const Point& colour) {
    std::string line(key);
    for (double component : colour) line.append(" ").append(json::fixed4(component));
    return line.append("\n");
}

// For each plane of an axis, the first plane whose coordinate has the same bit pattern. Two
// lattice corners are one vertex exactly when their planes fall in the same classes on all three
// axes, which also merges distinct planes that round to the same double.
std::vector<std::uint64_t> plane_classes(const std::vector<double>& coordinates) {
    std::unordered_map<std::uint64_t, std::uint64_t> first_with_bits;
    first_with_bits.reserve(coordinates.size());
    std::vector<std::uint64_t> classes(coordinates.size());
    for (std::size_t plane = 0; plane < coordinates.size(); ++plane) {
        const auto bits = std::bit_cast<std::uint64_t>(coordinates[plane]);
        classes[plane] = first_with_bits.try_emplace(bits, plane).first->second;
    }
    return classes;
}

// Vertices indexed by lattice position: a constant-time stand-in for a hash map keyed by the
// corners' coordinate bits, with the same numbering. Lattice sizes cannot overflow: the phase map
// they come from is held in memory.
class VertexTable {
public:
    VertexTable(const sample::GridDims& dims, const LatticePlanes& planes, std::string& text)
        : parts_(line_parts(plane_texts(planes))), text_(text), stride_y_(dims.nz + 1),
          stride_x_((dims.ny + 1) * (dims.nz + 1)), y_bits_(static_cast<int>(std::bit_width(dims.ny))),
          z_bits_(static_cast<int>(std::bit_width(dims.nz))) {
        for (int axis = 0; axis < 3; ++axis) classes_[axis] = plane_classes(planes.along[axis]);
        numbers_.assign(static_cast<std::size_t>((dims.nx + 1) * stride_x_), 0);
        // A lattice held in memory has far fewer than 2^61 points, so its packed faces fit.
        if (static_cast<int>(std::bit_width(dims.nx)) + y_bits_ + z_bits_ + SIDE_BITS > 64) {
            CORVALITH_FAULT("export_obj: lattice too large to pack its faces");
        }
    }

    // The corner's 1-based vertex number; a new vertex gets the next one and its "v" line.
    std::uint64_t number(const LatticePoint& corner) {
        const LatticePoint merged{classes_[0][corner[0]], classes_[1][corner[1]], classes_[2][corner[2]]};
        std::uint64_t& number = numbers_[lattice_index(merged)];
        if (number == 0) {
            number = ++count_;
            text_.append(parts_[0][merged[0]]).append(parts_[1][merged[1]]).append(parts_[2][merged[2]]);
        }
        return number;
    }

    // The longest "v" line this table can write.
    std::size_t longest_vertex_line() const {
        std::size_t width = 0;
        for (const std::vector<std::string>& texts : parts_) {
            std::size_t longest = 0;
            for (const std::string& text : texts) longest = std::max(longest, text.size());
            width += longest;
        }
        return width;
    }

    std::uint64_t lattice_index(const LatticePoint& p) const { return p[0] * stride_x_ + p[1] * stride_y_ + p[2]; }

    // A face kept for its group, in one number: the lattice coordinates of corner A and the
    // face's side in bit fields, so that unpacking it needs shifts, not divisions.
    std::uint64_t face_key(const LatticeFace& face) const {
        const LatticePoint& a = face.origin;
        return (((a[0] << y_bits_ | a[1]) << z_bits_ | a[2]) << SIDE_BITS) | static_cast<std::uint64_t>(face.side());
    }

    LatticeFace face_of(std::uint64_t key) const {
        const auto side = static_cast<int>(key & SIDE_MASK);
        key >>= SIDE_BITS;
        const std::uint64_t z = key & ((std::uint64_t{1} << z_bits_) - 1);
        key >>= z_bits_;
        const std::uint64_t y = key & ((std::uint64_t{1} << y_bits_) - 1);
        return {side / 2, side % 2 == 1 ? 1 : -1, 0, {key >> y_bits_, y, z}};
    }

private:
    // A "v" line is three parts, one per axis, each with the text around its coordinate:
    // "v x ", "y " and "z\n"; they are joined once per plane, not once per vertex.
    static PlaneTexts line_parts(PlaneTexts texts) {
        for (std::string& x : texts[0]) x = "v " + x + " ";
        for (std::string& y : texts[1]) y += " ";
        for (std::string& z : texts[2]) z += "\n";
        return texts;
    }

    std::array<std::vector<std::uint64_t>, 3> classes_;
    PlaneTexts parts_;
    std::string& text_;
    static constexpr int SIDE_BITS = 3;  // the six sides
    static constexpr std::uint64_t SIDE_MASK = (std::uint64_t{1} << SIDE_BITS) - 1;

    std::uint64_t stride_y_, stride_x_;
    int y_bits_, z_bits_;  // bits of the largest lattice coordinate along y and z
    std::vector<std::uint64_t> numbers_;  // 0 until the lattice point is a vertex
    std::uint64_t count_ = 0;
};

// "f" and the face's vertex numbers, wound counter-clockwise seen from the side its normal points
// to (A, B, C, D, or A, D, C, B against the normal), so every face of a closed surface faces out.
void append_face_line(std::string& text, VertexTable& table, std::uint64_t key) {
    const LatticeFace face = table.face_of(key);
    static constexpr std::array<int, 4> ALONG{0, 1, 2, 3}, AGAINST{0, 3, 2, 1};
    char line[2 + 4 * 21];
    char* out = line;
    *out++ = 'f';
    for (int corner : corners_wind_along(face.normal()) ? ALONG : AGAINST) {
        *out++ = ' ';
        out = std::to_chars(out, line + sizeof line, table.number(face.corner(corner))).ptr;
    }
    *out++ = '\n';
    text.append(line, out);
}

// An upper bound of the OBJ text's size, so that it is allocated once: memory reserved beyond
// what is written is never touched.
std::size_t obj_size_bound(const sample::PhaseMap& map, std::string_view name, std::string_view library,
                           const VertexTable& table, std::uint64_t faces) {
    const std::uint64_t lattice_points = (map.dims.nx + 1) * (map.dims.ny + 1) * (map.dims.nz + 1);
    const std::uint64_t vertices = std::min(4 * faces, lattice_points);
    const std::size_t face_line = 2 + 4 * (std::to_string(vertices).size() + 1);
    std::size_t size = 8 + library.size() + vertices * table.longest_vertex_line() + faces * face_line;
    for (const std::string& phase : map.phases) size += 12 + name.size() + 2 * phase.size();
    return size;
}

}  // namespace

std::string mtl_text(const std::vector<std::string>& phases) {
    std::string text;
    for (const std::string& phase : phases) {
        const Point diffuse = phase_colour(phase);
        const Point ambient{diffuse[0] * 0.2, diffuse[1] * 0.2, diffuse[2] * 0.2};
        text.append("newmtl ").append(phase).append("\n");
        text.append(colour_line("Kd", diffuse)).append(colour_line("Ka", ambient));
        text.append("Ks 0.5 0.5 0.5\nNs 32\n\n");
    }
    return text;
}

std::string library_reference(std::string_view mtl_path) {
    const auto slash = platform::last_separator(mtl_path);
    const std::string_view file_name = slash == std::string_view::npos ? mtl_path : mtl_path.substr(slash + 1);
    if (file_name.empty() || !text::is_valid_utf8(file_name)) return "material.mtl";
    return std::string(file_name);
}

void put_obj(TextSink& sink, const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
             std::string_view name, std::string_view library) {
    // Faces are grouped by phase with a counting sort: count, place, then write group by group.
    const std::size_t phase_count = map.phases.size();
    std::vector<std::uint64_t> group_start(phase_count + 1, 0);
    for_each_boundary_face(map, [&](const LatticeFace& face) {
        if (face.phase < 0 || static_cast<std::size_t>(face.phase) >= phase_count) {
            CORVALITH_FAULT("export_obj: phase index outside the phase list");
        }
        ++group_start[static_cast<std::size_t>(face.phase) + 1];
    });
    for (std::size_t phase = 0; phase < phase_count; ++phase) group_start[phase + 1] += group_start[phase];

    std::string& text = sink.text();
    VertexTable table(map.dims, lattice_planes(map, min_corner, voxel_size), text);
    if (sink.keeps_whole_output()) sink.expect(obj_size_bound(map, name, library, table, group_start[phase_count]));
    text.append("mtllib ").append(library).append("\n");
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(group_start[phase_count]));
    std::vector<std::uint64_t> next(group_start.begin(), group_start.end() - 1);
    for_each_boundary_face(map, [&](const LatticeFace& face) {
        for (int corner = 0; corner < 4; ++corner) table.number(face.corner(corner));
        keys[next[static_cast<std::size_t>(face.phase)]++] = table.face_key(face);
        sink.checkpoint();
    });

    // Faces are reported in groups: one clock reading per face would cost more than its line.
    constexpr std::uint64_t FACES_PER_REPORT = 1024;
    progress::Ticker ticker(keys.size());
    for (std::size_t phase = 0; phase < phase_count; ++phase) {
        if (group_start[phase] == group_start[phase + 1]) continue;
        const std::string& phase_name = map.phases[phase];
        text.append("o ").append(name).append("_").append(phase_name).append("\n");
        text.append("usemtl ").append(phase_name).append("\n");
        for (std::uint64_t at = group_start[phase]; at < group_start[phase + 1]; ++at) {
            append_face_line(text, table, keys[at]);
            sink.checkpoint();
            if (at % FACES_PER_REPORT == 0) ticker.advance(at);
        }
    }
}

std::string obj_text(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                     std::string_view name, std::string_view library) {
    StringSink sink;
    put_obj(sink, map, min_corner, voxel_size, name, library);
    return sink.take();
}

Result<ObjPaths> export_obj(std::string_view name, const std::string& obj_path, const sample::Bounds& bounds,
                            double voxel_size, std::optional<double> scale_m) {
    if (name.empty()) return invalid_input("export_obj: name required");
    if (voxel_size <= 0) return invalid_input("export_obj: voxel_size must be positive");
    if (std::optional<Failure> refused = nul_in_path("export_obj", obj_path)) return std::move(*refused);
    ObjPaths paths{obj_path, replace_extension(obj_path, "mtl")};
    // The material library would replace the OBJ file that refers to it.
    if (paths.mtl_path == obj_path) {
        return invalid_input("export_obj: out_path '" + obj_path +
                             "' has the extension of its own material library (mtl); the library would overwrite "
                             "the OBJ file");
    }
    if (std::optional<Failure> refused = not_a_regular_file("export_obj", obj_path)) return std::move(*refused);
    Result<sample::PhaseMap> map = sample::voxel_phase_map(name, bounds, voxel_size, scale_m);
    if (!map) return std::move(map).failure();

    const std::string library = library_reference(paths.mtl_path);
    Status written = write_pair(
        {paths.obj_path, Parents::Create,
         [&](TextSink& sink) { put_obj(sink, *map, bounds.min, voxel_size, name, library); }},
        {paths.mtl_path, Parents::Create, [&](TextSink& sink) { sink.text() = mtl_text(map->phases); }});
    if (!written) return std::move(written).failure();
    return paths;
}

}  // namespace corvalith::exporting
