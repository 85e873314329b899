// Indented JSON text, as the volume sidecar is written: two spaces per level, one member or
// element per line, ": " after keys, no line break after the last closing bracket.
#pragma once

#include <string>

#include "core/json/value.hpp"

namespace corvalith::json {

// Empty arrays and objects are written as "[]" and "{}". Strings are escaped as in the compact
// form; doubles use the JSON float form.
std::string write_pretty(const Value& value);

}  // namespace corvalith::json
