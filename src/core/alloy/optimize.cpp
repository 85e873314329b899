// optimize_alloy: the candidate search against the registry's element datasheets.
#include "core/alloy/alloy.hpp"

#include "core/alloy/search.hpp"
#include "core/registry/registry.hpp"

namespace corvalith::alloy {

Result<std::vector<AlloyCandidate>> optimize_alloy(const AlloySearch& search) {
    return search_alloys(search, [](std::string_view name) { return DATA().find_entry(name); });
}

}  // namespace corvalith::alloy
