// The candidate search over any source of element datasheets; optimize_alloy runs it against
// the registry, the tests against their own sheets.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/alloy/alloy.hpp"
#include "core/alloy/sheets.hpp"

namespace corvalith::alloy {

// Used when the caller's pool is empty.
constexpr std::array<std::string_view, 6> DEFAULT_ALLOYING_POOL = {"Cr", "Ni", "Mn", "Si", "Cu", "Mo"};

Result<std::vector<AlloyCandidate>> search_alloys(const AlloySearch& search, const EntryLookup& lookup);

}  // namespace corvalith::alloy
