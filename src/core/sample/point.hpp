// The point sampler: one numeric property of a named entry, optionally at a point and a scale.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::sample {

using Point = std::array<double, 3>;

// Looks the entry up by exact name, then samples it.
Result<double> sample_point(std::string_view name, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m);

// The same on an entry already fetched (for callers that sample one entry many times).
Result<double> sample_entry(const json::Value& entry, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m);

}  // namespace corvalith::sample
