// Raw volume export: the phase map of a box as headerless little-endian float32 voxels in
// x-fastest order, with a JSON sidecar that describes the grid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/export/file_output.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

// Writes `out_path` (parent directories must exist) and its sidecar, the path with the extension
// "json"; neither replaces its target before both are complete. Fails, before touching the disk,
// with "export_sdf_raw: name required", "export_sdf_raw: voxel_size must be positive" (NaN passes
// on to voxel_phase_map's internal fault), a refusal of a path with a NUL, of an out_path whose
// sidecar would be the raw file itself or that is an existing device or FIFO, or voxel_phase_map's
// not-found error; then with the system's error text of either write.
Status export_sdf_raw(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                      double voxel_size, std::optional<double> scale_m, std::string_view mode);

void put_raw_volume(TextSink& sink, const sample::PhaseMap& map, std::string_view mode);

// The voxel values: 1.0 for every voxel with a phase in mode "occupancy" (exact), otherwise
// the phase index.
std::string raw_volume_bytes(const sample::PhaseMap& map, std::string_view mode);

// The sidecar's JSON text; bounds and voxel size as passed, non-finite ones as null.
std::string sidecar_text(std::string_view name, const sample::Bounds& bounds, double voxel_size,
                         std::string_view mode, const sample::PhaseMap& map);

}  // namespace corvalith::exporting
