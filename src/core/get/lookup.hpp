// The engine side of py_get: a name matched leniently by the registry,
// or a braced formula combined from its constituents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::get {

// `scope` limits a name lookup to the tier it names; absent, or naming no tier, means all
// tiers. An empty spec is an internal fault. Every failure is a lookup failure of the name or
// formula, carrying the message to show.
Result<json::Value> lookup_by_spec(std::string_view spec, const std::optional<std::string>& scope);

}  // namespace corvalith::get
