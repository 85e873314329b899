// Ramachandran regions: which classic box of the (phi, psi) plot a torsion pair falls in.
#pragma once

#include <array>
#include <string_view>

namespace corvalith::protein {

enum class RamachandranRegion { AlphaHelix, BetaSheet, LeftAlpha, PolyprolineII, Other };

// "alpha_helix", "beta_sheet", "left_alpha", "polyproline_ii" or "other".
std::string_view region_text(RamachandranRegion region);

// Inclusive bounds in degrees.
struct RegionBox {
    RamachandranRegion region;
    double phi_min;
    double phi_max;
    double psi_min;
    double psi_max;
};

// Tested in this order; where boxes touch or overlap the earlier one wins.
inline constexpr std::array<RegionBox, 4> RAMACHANDRAN_REGIONS{{
    {RamachandranRegion::AlphaHelix, -100.0, -30.0, -80.0, -10.0},
    {RamachandranRegion::BetaSheet, -180.0, -90.0, 90.0, 180.0},
    {RamachandranRegion::LeftAlpha, 30.0, 90.0, 0.0, 90.0},
    {RamachandranRegion::PolyprolineII, -90.0, -30.0, 110.0, 180.0},
}};

// Angles are taken as given (no wrapping into -180..180); NaN falls in no box.
RamachandranRegion ramachandran_region(double phi_deg, double psi_deg);

}  // namespace corvalith::protein
