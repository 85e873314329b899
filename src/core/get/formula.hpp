// Braced formulas such as "{Fe=2, O=3}": a compound without a datasheet of its own, made by
// combining the datasheets of its constituents weighted by their counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::get {

// The largest count a formula may use; larger ones are an internal fault, not a user error.
inline constexpr std::uint32_t MAX_FORMULA_COUNT = 1000;

struct FormulaPart {
    std::string name;  // trimmed, non-empty
    std::uint32_t count;
};

// Reads "{name=count, ...}" (already trimmed, braces included). Nothing is looked up.
// `spec` is the text as the caller passed it, quoted by the invalid-formula message.
Result<std::vector<FormulaPart>> parse_formula(std::string_view trimmed_spec, std::string_view spec);

// Parses, then resolves each constituent across all tiers and combines them: numbers summed as
// count-weighted doubles, any other member taken from the first constituent that has it, plus
// "formula" with the names and counts written out ("Fe2O3").
Result<json::Value> resolve_formula(std::string_view trimmed_spec, std::string_view spec);

}  // namespace corvalith::get
