// Wavefront OBJ export of a material's voxel surface with its MTL library: shared vertices, one
// object and one material per phase, colours hashed from the phase names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/export/boundary_quads.hpp"
#include "core/export/file_output.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

// One block per phase, in phase order: "newmtl", "Kd" and "Ka" (colours from the FNV-1a hash of
// the name, four decimals), "Ks 0.5 0.5 0.5", "Ns 32", an empty line.
std::string mtl_text(const std::vector<std::string>& phases);

// What the OBJ's "mtllib" line names: the MTL path's final component, or "material.mtl" when it
// has none or it is not UTF-8.
std::string library_reference(std::string_view mtl_path);

// "mtllib", the vertices (corners with equal coordinate bits merged, numbered in order of first
// appearance, corners A to D of each quad in turn), then per phase with faces "o <name>_<phase>",
// "usemtl <phase>" and its quads, each wound counter-clockwise around its normal.
void put_obj(TextSink& sink, const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
             std::string_view name, std::string_view library);
std::string obj_text(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                     std::string_view name, std::string_view library);

struct ObjPaths {
    std::string obj_path;
    std::string mtl_path;
};

// The whole export: checks the name, the voxel size and the path (no NUL; not a path whose
// material library would be the OBJ file itself; not an existing device or FIFO, beside which no
// library can go), builds the phase map, then writes both files, creating missing parent
// directories; neither replaces its target before both are complete.
Result<ObjPaths> export_obj(std::string_view name, const std::string& obj_path, const sample::Bounds& bounds,
                            double voxel_size, std::optional<double> scale_m);

}  // namespace corvalith::exporting
