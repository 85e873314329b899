// Element datasheets reduced to their numeric members, gathered once per search: the registry
// cannot change while a search runs, so every candidate reads these instead of the registry.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json/value.hpp"

namespace corvalith::alloy {

// Finds a datasheet by exact name; the search uses the registry's find_entry.
using EntryLookup = std::function<std::optional<json::Value>(std::string_view)>;

struct NumericMember {
    std::size_t property;  // index into ElementSheets::property_names
    double value;
};

struct ElementSheets {
    std::vector<std::string> property_names;
    std::unordered_map<std::string, std::size_t> property_ids;
    // Per element: numeric top-level members, then those of an object "Properties", each in key
    // order. A name found in both places appears twice, so it is weighed twice.
    std::vector<std::vector<NumericMember>> members;

    std::optional<std::size_t> find_property(const std::string& name) const;
};

// One lookup per name; an element without a datasheet (or whose datasheet is not an object)
// has no members.
ElementSheets gather_sheets(std::span<const std::string> element_names, const EntryLookup& lookup);

}  // namespace corvalith::alloy
