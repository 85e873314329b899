// Main-chain builder: N, CA and C coordinates (ångström) of a chain from one (phi, psi) torsion
// pair per residue, with fixed bond lengths and angles and a trans peptide bond.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::protein {

struct TorsionPair {
    double phi_deg;
    double psi_deg;
};

struct BackboneAtom {
    std::string residue;  // the residue's one-letter code (one character, UTF-8)
    std::string name;     // "N", "CA" or "C"
    double x;
    double y;
    double z;
    std::uint32_t res_idx;  // 0-based position in the chain
};

// Bond lengths (ångström) and angles (degrees) of the placement, with the products the
// placement uses, as exact double constants so every build reproduces the same bits.
inline constexpr double DEG_TO_RAD = 0.017453292519943295;

struct BondGeometry {
    double length;             // R
    double angle_deg;          // theta, at the previous atom
    double length_sin_angle;   // R sin(theta)
    double minus_length_cos;   // -R cos(theta)
};

inline constexpr BondGeometry C_TO_N{1.329, 116.2, 1.1924563732971825, 0.5867612783602293};
inline constexpr BondGeometry N_TO_CA{1.458, 121.7, 1.2404825975402665, 0.7661376672633666};
inline constexpr BondGeometry CA_TO_C{1.525, 111.2, 1.421793796853656, 0.5514774693751907};

// The trans peptide bond (omega = 180 degrees) in the N-CA placement. The double sin(pi) is
// 1.2246467991473532e-16, not zero, and the product carries it through.
inline constexpr double N_TO_CA_SIN_OMEGA = 1.5191530424756817e-16;  // R sin(theta) sin(omega)
inline constexpr double N_TO_CA_COS_OMEGA = -1.2404825975402665;     // R sin(theta) cos(omega)

// Three atoms per residue, residue by residue, N, CA, C within each; min(characters of
// `sequence`, pairs) residues. The first residue's phi and the last residue's psi take no part.
// An empty sequence is a programming error (InternalFault
// "build_backbone: sequence must be non-empty").
std::vector<BackboneAtom> build_backbone(std::string_view sequence, std::span<const TorsionPair> phi_psi);

// The same with the sequence already split into its residue codes (one character each), for
// callers that collect the codes one by one; min(codes, pairs) residues.
std::vector<BackboneAtom> build_backbone_from_codes(std::span<const std::string_view> codes,
                                                    std::span<const TorsionPair> phi_psi);

}  // namespace corvalith::protein
