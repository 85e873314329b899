// The point sampler: one numeric property of a named entry, optionally at a point and a scale.
// Every sampling failure is of class not found and carries the message Python shows.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::sample {

using Point = std::array<double, 3>;

// Looks the entry up by exact name (lookup_entry), then samples it as sample_entry does.
Result<double> sample_point(std::string_view name, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m);

// The same on an entry already fetched, for callers that sample one entry many times: the
// registry cannot change while a Python call holds the interpreter, so one lookup per call
// gives the results of one lookup per point.
Result<double> sample_entry(const json::Value& entry, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m);

// The homogeneous rule: the entry's top-level member `property` when it holds a number, else
// "sample: property '<property>' missing or non-numeric".
Result<double> top_level_property(const json::Value& entry, std::string_view property);

// The entry's "phase_model" string, or "homogeneous" when it has none (absent or not a string).
std::string_view phase_model_name(const json::Value& entry);

}  // namespace corvalith::sample
