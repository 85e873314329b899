// STL export of the phase shells, one file per phase: each a closed surface on its own.
#pragma once

#include <string>
#include <string_view>

#include "core/export/file_output.hpp"
#include "core/export/phase_shells.hpp"

namespace corvalith::exporting {

// The file of one phase beside `path`: "<stem>.<phase>.stl", the phase name with characters that
// file names cannot hold (path separators, control characters, <>:"|?*) as "_".
std::string phase_stl_path(std::string_view path, std::string_view phase);

// Binary: the 80-byte header ("corvalith <name> <phase>", cut or padded with NUL bytes), the facet
// count and a 50-byte record per triangle. ASCII: "solid <name>_<phase>" ... "endsolid", numbers as
// the shortest decimals that read back as the same binary32.
void put_shell_stl(TextSink& sink, const ShellMesh& mesh, const PhaseShell& shell, std::string_view name,
                   std::string_view phase, bool binary);

}  // namespace corvalith::exporting
