// The twelve datasheet tiers, in tier order, and the lenient reading of a tier name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvalith {

enum class Tier : std::size_t {
    subatomic, atom, molecule, alloy, ceramic, composite,
    amino_acid, protein, cell, cell_component, nucleic_acid, biomaterial,
};

inline constexpr std::size_t TIER_COUNT = 12;

// The one table of tier names, in tier order; everything that visits tiers uses it.
inline constexpr std::array<std::string_view, TIER_COUNT> TIER_NAMES = {
    "subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
    "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial",
};

inline constexpr std::string_view tier_name(Tier tier) { return TIER_NAMES[static_cast<std::size_t>(tier)]; }

// Full Unicode lower-casing, every trailing "s" removed, then an exact match with a tier name
// ("subatom" also names subatomic). Anything else, or nothing left, names no tier.
std::optional<Tier> parse_tier(std::string_view text);

}  // namespace corvalith
