// Legacy VTK export.
#include "core/export/vtk.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/fault.hpp"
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

// The fixed6 lines of the last few distinct values met, replaced oldest first.
class LineCache {
public:
    const std::string& line(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (std::size_t slot = 0; slot < filled_; ++slot) {
            if (bits_[slot] == bits) return lines_[slot];
        }
        const std::size_t slot = filled_ < SLOTS ? filled_++ : next_++ % SLOTS;
        bits_[slot] = bits;
        lines_[slot].clear();
        json::append_fixed6(lines_[slot], value);
        lines_[slot] += '\n';
        return lines_[slot];
    }

private:
    static constexpr std::size_t SLOTS = 8;
    std::array<std::uint64_t, SLOTS> bits_{};
    std::array<std::string, SLOTS> lines_;
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
};

}  // namespace

void put_vtk_phases(TextSink& sink, std::string_view name, const sample::Bounds& bounds, double voxel_size,
                    const sample::PhaseMap& map) {
    const sample::GridDims& dims = map.dims;
    std::string& text = sink.text();
    text += "# vtk DataFile Version 3.0\ncorvalith ";
    text += name;
    text += "\nASCII\nDATASET STRUCTURED_POINTS\nDIMENSIONS ";
    text += std::to_string(dims.nx) + ' ' + std::to_string(dims.ny) + ' ' + std::to_string(dims.nz) + '\n';
    append_triple(text, "ORIGIN ", bounds.min[0], bounds.min[1], bounds.min[2]);
    append_triple(text, "SPACING ", voxel_size, voxel_size, voxel_size);
    text += "POINT_DATA " + std::to_string(map.grid.size()) + "\nSCALARS phase_id int 1\nLOOKUP_TABLE default\n";
    // Each phase line is at least two characters.
    sink.expect(text.size() + 2 * map.grid.size());
    // The phases are few: each one's line is formatted once.
    std::vector<std::string> phase_lines(map.phases.size());
    for (std::size_t phase = 0; phase < phase_lines.size(); ++phase) {
        append_int(phase_lines[phase], static_cast<std::int64_t>(phase));
        phase_lines[phase] += '\n';
    }
    for_each_in_file_order(dims, map.grid, [&](std::int32_t phase) {
        if (phase >= 0 && static_cast<std::size_t>(phase) < phase_lines.size()) {
            text += phase_lines[static_cast<std::size_t>(phase)];
        } else {
            append_int(text, phase);
            text += '\n';
        }
        sink.checkpoint();
    });
}

void put_vtk_property(TextSink& sink, std::string_view property, const sample::GridDims& dims,
                      const std::vector<double>& values) {
    std::string& text = sink.text();
    text += "SCALARS ";
    text += property;
    text += " float 1\nLOOKUP_TABLE default\n";
    // Each value line is at least nine characters ("0.000000" and its line feed).
    sink.expect(text.size() + 9 * values.size());
    // Property grids mostly hold one value per phase, and phases are few: the lines of the last
    // few distinct values are kept and copied while their bits recur (bits, so that -0.0 and 0.0
    // keep their own texts).
    LineCache lines;
    for_each_in_file_order(dims, values, [&](double value) {
        text += lines.line(value);
        sink.checkpoint();
    });
}

std::string vtk_phase_text(std::string_view name, const sample::Bounds& bounds, double voxel_size,
                           const sample::PhaseMap& map) {
    StringSink sink;
    put_vtk_phases(sink, name, bounds, voxel_size, map);
    return sink.take();
}

std::string vtk_property_text(std::string_view property, const sample::GridDims& dims,
                              const std::vector<double>& values) {
    StringSink sink;
    put_vtk_property(sink, property, dims, values);
    return sink.take();
}

Status export_vtk_legacy(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                         double voxel_size, const std::vector<std::string>& properties,
                         std::optional<double> scale_m) {
    if (name.empty()) return invalid_input("export_vtk_legacy: name required");
    if (voxel_size <= 0) return invalid_input("export_vtk_legacy: voxel_size must be positive");
    if (std::optional<Failure> refused = nul_in_path("export_vtk_legacy", out_path)) return std::move(*refused);
    Result<sample::PhaseMap> map = sample::voxel_phase_map(name, bounds, voxel_size, scale_m);
    if (!map) return std::move(map).failure();

    // The properties are sampled while the file is written, so voxel_sample's fault for an empty
    // one is raised here, before any directory or file is made.
    for (const std::string& property : properties) {
        if (property.empty()) CORVALITH_FAULT("voxel_sample: property must be non-empty");
    }
    // One property grid at a time: each is sampled, written and released before the next.
    return write_file({out_path, Parents::Create, [&](TextSink& sink) {
                           put_vtk_phases(sink, name, bounds, voxel_size, *map);
                           for (const std::string& property : properties) {
                               const Result<std::vector<double>> values =
                                   sample::voxel_sample(name, property, bounds, voxel_size, scale_m);
                               // voxel_sample's result never holds a failure.
                               put_vtk_property(sink, property, map->dims, *values);
                           }
                       }});
}

}  // namespace corvalith::exporting
