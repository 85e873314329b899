// HLSL shader export: a sample structure with one float per chosen property, and a function
// that fills it with the material's datasheet constants, written to a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::exporting {

// The properties to declare, in order; absent means every numeric property, sorted by name.
using PropertyList = std::optional<std::vector<std::string>>;

// Writes the source for the entry stored under exactly `name` to `out_path`, creating missing
// directories. Fails with "export_hlsl: material name must not be empty" (invalid input), with
// lookup_export_entry's not-found message, or with the system's error text; nothing is written
// unless the text was built.
Status export_hlsl(std::string_view name, const std::string& out_path, const PropertyList& properties);

// The source text for an entry already fetched; a property the entry lacks reads 0.0.
std::string hlsl_source(std::string_view name, const json::Value& entry, const PropertyList& properties);

}  // namespace corvalith::exporting
