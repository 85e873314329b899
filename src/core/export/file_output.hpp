// The one way exporters put bytes on disk: the whole output at once, create or truncate.
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace corvalith::exporting {

enum class Parents { Keep, Create };

// Writes `bytes` to `path` (create or truncate, then write all). With Parents::Create the missing
// parent directories are made first. Fails (operating failure) with the system's error text and
// the path, e.g. "No such file or directory: 'out/a.stl'".
Status write_file(const std::string& path, std::string_view bytes, Parents parents);

// The path with the extension of its final component replaced: the text after the file name's
// last "." unless that "." is the name's first character; appended after a "." when there is none.
// ("out/vol.raw", "json") -> "out/vol.json"; ("out/.raw", "json") -> "out/.raw.json".
std::string replace_extension(std::string_view path, std::string_view extension);

}  // namespace corvalith::exporting
