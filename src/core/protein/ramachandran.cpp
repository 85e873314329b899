// Ramachandran classification by the first matching box.
#include "core/protein/ramachandran.hpp"

namespace corvalith::protein {

std::string_view region_text(RamachandranRegion region) {
    switch (region) {
        case RamachandranRegion::AlphaHelix: return "alpha_helix";
        case RamachandranRegion::BetaSheet: return "beta_sheet";
        case RamachandranRegion::LeftAlpha: return "left_alpha";
        case RamachandranRegion::PolyprolineII: return "polyproline_ii";
        case RamachandranRegion::Other: return "other";
    }
    // Reached only by a value outside the enum, such as a cast integer, and answers "other" as the
    // catch-all.
    return "other";
}

RamachandranRegion ramachandran_region(double phi_deg, double psi_deg) {
    // Boxes are scanned in table order and the first match wins. For example, (-60, 150) fails
    // alpha (psi above -10) and beta (phi above -90), then lands in polyproline II.
    for (const RegionBox& box : RAMACHANDRAN_REGIONS) {
        if (box.phi_min <= phi_deg && phi_deg <= box.phi_max && box.psi_min <= psi_deg && psi_deg <= box.psi_max) {
            return box.region;
        }
    }
    return RamachandranRegion::Other;
}

}  // namespace corvalith::protein
