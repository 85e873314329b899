// parse_tier: the lenient reading of a tier name typed by a user.
#include "core/registry/tier.hpp"

#include <string>

#include "core/text/unicode.hpp"

namespace corvalith {

std::optional<Tier> parse_tier(std::string_view text) {
    const std::string lowered = text::to_lower(text);
    std::string_view stem = lowered;
    while (!stem.empty() && stem.back() == 's') stem.remove_suffix(1);
    if (stem.empty()) return std::nullopt;
    if (stem == "subatom") return Tier::subatomic;
    for (std::size_t index = 0; index < TIER_COUNT; ++index) {
        if (stem == TIER_NAMES[index]) return static_cast<Tier>(index);
    }
    return std::nullopt;
}

}  // namespace corvalith
