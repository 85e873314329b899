// Legacy VTK export.
#include "core/export/vtk.hpp"

#include <charconv>
#include <cstdint>

#include "core/export/file_output.hpp"
#include "core/export/x_fastest.hpp"
#include "core/json/number_text.hpp"

namespace corvalith::exporting {

namespace {

void append_int(std::string& text, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void append_triple(std::string& text, const char* label, double x, double y, double z) {
    text += label;
    text += json::shortest_plain(x) + ' ' + json::shortest_plain(y) + ' ' + json::shortest_plain(z) + '\n';
}

}  // namespace

std::string vtk_phase_text(std::string_view name, const sample::Bounds& bounds, double voxel_size,
                           const sample::PhaseMap& map) {
    const sample::GridDims& dims = map.dims;
    std::string text = "# vtk DataFile Version 3.0\ncorvalith ";
    text += name;
    text += "\nASCII\nDATASET STRUCTURED_POINTS\nDIMENSIONS ";
    text += std::to_string(dims.nx) + ' ' + std::to_string(dims.ny) + ' ' + std::to_string(dims.nz) + '\n';
    append_triple(text, "ORIGIN ", bounds.min[0], bounds.min[1], bounds.min[2]);
    append_triple(text, "SPACING ", voxel_size, voxel_size, voxel_size);
    text += "POINT_DATA " + std::to_string(map.grid.size()) + "\nSCALARS phase_id int 1\nLOOKUP_TABLE default\n";
    // Each phase line is at least two characters.
    text.reserve(text.size() + 2 * map.grid.size());
    for (const std::int32_t phase : in_x_fastest_order(dims, map.grid)) {
        append_int(text, phase);
        text += '\n';
    }
    return text;
}

void append_vtk_property(std::string& text, std::string_view property, const sample::GridDims& dims,
                         const std::vector<double>& values) {
    text += "SCALARS ";
    text += property;
    text += " float 1\nLOOKUP_TABLE default\n";
    // Each value line is at least nine characters ("0.000000" and its line feed).
    text.reserve(text.size() + 9 * values.size());
    for (const double value : in_x_fastest_order(dims, values)) {
        json::append_fixed6(text, value);
        text += '\n';
    }
}

Status export_vtk_legacy(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                         double voxel_size, const std::vector<std::string>& properties,
                         std::optional<double> scale_m) {
    if (name.empty()) return invalid_input("export_vtk_legacy: name required");
    if (voxel_size <= 0) return invalid_input("export_vtk_legacy: voxel_size must be positive");
    Result<sample::PhaseMap> map = sample::voxel_phase_map(name, bounds, voxel_size, scale_m);
    if (!map) return std::move(map).failure();

    std::string text = vtk_phase_text(name, bounds, voxel_size, *map);
    for (const std::string& property : properties) {
        const Result<std::vector<double>> values = sample::voxel_sample(name, property, bounds, voxel_size, scale_m);
        if (!values) return values.failure();
        append_vtk_property(text, property, map->dims, *values);
    }
    return write_file(out_path, text, Parents::Create);
}

}  // namespace corvalith::exporting
