// STL export of a material's voxel surface: binary (little-endian binary32 facets) or ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/export/boundary_quads.hpp"
#include "core/export/file_output.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

// The facet count of the binary form; fails when it does not fit the format's 32-bit count field.
Result<std::uint32_t> binary_stl_facets(const sample::PhaseMap& map);

// Appends the binary form with that many facets to the sink, record by record.
void put_binary_stl(TextSink& sink, const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                    std::string_view name, std::uint32_t facets);

// Appends the ASCII form to the sink, facet by facet.
void put_ascii_stl(TextSink& sink, const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                   std::string_view name);

// 80-byte header ("corvalith " + name, cut or padded with 0x00), facet count, 50-byte facets.
// Fails when the facet count does not fit the format's 32-bit count field.
Result<std::string> binary_stl(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                               std::string_view name);

// "solid <name>" ... "endsolid <name>", numbers in six-decimal fixed form from the doubles.
std::string ascii_stl(const sample::PhaseMap& map, const Point& min_corner, double voxel_size,
                      std::string_view name);

// The whole export: checks the name and voxel size, builds the phase map, encodes and writes
// the file (ASCII creates missing parent directories, binary does not). A NUL in the path is
// invalid input. Every failure is reported as the call's own, with its message.
Status export_stl(std::string_view name, const std::string& out_path, const sample::Bounds& bounds,
                  double voxel_size, std::optional<double> scale_m, bool binary);

}  // namespace corvalith::exporting
