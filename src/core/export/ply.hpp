// PLY export of the phase shells: one vertex list, one triangle list whose faces carry the index
// of their phase (the header's comments name the phases), binary little-endian or ASCII.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/export/file_output.hpp"
#include "core/export/phase_shells.hpp"

namespace corvalith::exporting {

// "ply", the format line, "comment corvalith <name>", "comment phase <index> <phase>" per phase,
// the vertex element (float x, y, z), the face element ("property list uchar int vertex_indices",
// "property int phase") and "end_header"; then the vertices and triangles. ASCII numbers are the
// shortest decimals that read back as the same binary32.
void put_ply(TextSink& sink, const ShellMesh& mesh, const std::vector<std::string>& phases, std::string_view name,
             bool binary);

}  // namespace corvalith::exporting
