// Legacy VTK export: the voxel grid of a box as ASCII STRUCTURED_POINTS, with the phase index
// of every voxel and one float field per requested property.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/export/file_output.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

// Writes the file, creating missing directories. Fails, before touching the disk, with
// "export_vtk_legacy: name required", "export_vtk_legacy: voxel_size must be positive" (NaN
// passes on to voxel_phase_map's internal fault) or voxel_phase_map's not-found error; an empty
// property is voxel_sample's internal fault; a NUL in the path is invalid input. Then fails with
// the system's error text.
Status export_vtk_legacy(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                         double voxel_size, const std::vector<std::string>& properties,
                         std::optional<double> scale_m);

// The header and the phase_id block, appended to a sink or as one text.
void put_vtk_phases(TextSink& sink, std::string_view name, const sample::Bounds& bounds, double voxel_size,
                    const sample::PhaseMap& map);
std::string vtk_phase_text(std::string_view name, const sample::Bounds& bounds, double voxel_size,
                           const sample::PhaseMap& map);

// One property block; `values` is a grid of `dims` in grid order.
void put_vtk_property(TextSink& sink, std::string_view property, const sample::GridDims& dims,
                      const std::vector<double>& values);
std::string vtk_property_text(std::string_view property, const sample::GridDims& dims,
                              const std::vector<double>& values);

}  // namespace corvalith::exporting
