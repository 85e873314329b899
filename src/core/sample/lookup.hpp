// The sampling subsystem's entry fetch: an exact-name copy of one datasheet.
#pragma once

#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::sample {

// Fails (not found) with "sample::lookup_entry: no datasheet found for '<name>'".
Result<json::Value> lookup_entry(std::string_view name);

}  // namespace corvalith::sample
