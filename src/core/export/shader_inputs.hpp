// What the shader writers read from a datasheet: the entry by exact name, its numeric
// properties, and the material name made into a shader identifier.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::exporting {

// A copy of the entry stored under exactly `name` in the first tier that holds it. Fails (not
// found) with "export: entry '<name>' not found in corvalith registry".
Result<json::Value> lookup_export_entry(std::string_view name);

// Property name -> value. Only keyed lookups matter to the writers; being ordered also hands
// the HLSL writer its default field list in byte-wise key order.
using NumericPropertyMap = std::map<std::string, double, std::less<>>;

// The entry's numeric top-level members, overridden by the numeric members of its "Properties"
// object. Anything that is not a number is ignored; a non-object entry gives an empty map.
NumericPropertyMap numeric_property_map(const json::Value& entry);

// ASCII letters and digits kept, every other character (one Unicode scalar value, whatever its
// UTF-8 length) becomes one "_"; a leading digit gets an "_" in front. "316L" -> "_316L".
std::string shader_identifier(std::string_view name);

// The value of the first of `keys` the map holds, or `fallback` when it holds none of them.
double property_or(const NumericPropertyMap& map, std::initializer_list<std::string_view> keys, double fallback);

}  // namespace corvalith::exporting
