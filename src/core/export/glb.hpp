// Binary glTF 2.0 export of the phase shells: one node and one mesh per phase, named by the phase,
// with positions in metres, a normal per vertex (vertices are repeated per face orientation, so
// that every face is flat) and a material per phase in the colour of the MTL library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/export/file_output.hpp"
#include "core/export/phase_shells.hpp"

namespace corvalith::exporting {

// The file's JSON chunk and the size of its binary chunk; fails when the file would exceed the
// format's 32-bit length.
struct GlbLayout {
    std::string json;  // padded with spaces to a multiple of four bytes
    std::uint64_t binary_bytes;
};
Result<GlbLayout> glb_layout(const ShellMesh& mesh, const std::vector<std::string>& phases, std::string_view name);

// The 12-byte header, the JSON chunk, then the binary chunk: per shell its positions, normals and
// triangle indices (unsigned 32-bit), in the order the layout's buffer views give.
void put_glb(TextSink& sink, const ShellMesh& mesh, const GlbLayout& layout);

}  // namespace corvalith::exporting
