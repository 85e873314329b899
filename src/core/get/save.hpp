// The engine side of py_save: one JSON document stored under a name in the tier a tier name
// chooses, handing back the entry it displaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::get {

// An empty name, then an empty tier name, is an internal fault. The text must be one JSON
// document ("data_json is not valid JSON: " and the reader's diagnostic otherwise) and the tier
// name must name a tier as parse_tier reads it ("unknown tier: " and the name as given), both
// invalid input and checked in that order. The name is stored exactly as given; the registry is
// left unchanged by every failure. Gives the entry of that name the tier held before, if any.
Result<std::optional<json::Value>> save_entry(std::string name, std::string_view data_json,
                                              std::string_view tier_text);

}  // namespace corvalith::get
