// The backbone builder: the first residue sits in a fixed frame; every later atom is placed from
// the three atoms before it along the chain by bond length, bond angle and dihedral.
#include "core/protein/backbone.hpp"

#include <algorithm>
#include <cmath>

#include "core/common/fault.hpp"
#include "core/protein/characters.hpp"
#include "core/protein/vec3.hpp"

namespace corvalith::protein {
namespace {

// The point d with |cd| = R, angle b-c-d = theta and dihedral a-b-c-d = tau, given the two
// products R cos(theta) and R sin(theta) cos/sin(tau) already formed.
Vec3 place(const Vec3& a, const Vec3& b, const Vec3& c, double minus_length_cos, double along_w, double along_v) {
    const Vec3 u = normalized(c - b);
    const Vec3 v = normalized(cross(b - a, u));
    const Vec3 w = cross(v, u);
    Vec3 d{};
    for (int k = 0; k < 3; ++k) d[k] = c[k] + minus_length_cos * u[k] + along_w * w[k] + along_v * v[k];
    return d;
}

Vec3 place_by_torsion(const Vec3& a, const Vec3& b, const Vec3& c, const BondGeometry& bond, double tau_deg) {
    const double tau = tau_deg * DEG_TO_RAD;
    return place(a, b, c, bond.minus_length_cos, bond.length_sin_angle * std::cos(tau),
                 bond.length_sin_angle * std::sin(tau));
}

}  // namespace

std::vector<BackboneAtom> build_backbone(std::string_view sequence, std::span<const TorsionPair> phi_psi) {
    if (sequence.empty()) CORVALITH_FAULT("build_backbone: sequence must be non-empty");
    if (phi_psi.empty()) return {};
    return build_backbone_from_codes(split_characters(sequence), phi_psi);
}

std::vector<BackboneAtom> build_backbone_from_codes(std::span<const std::string_view> codes,
                                                    std::span<const TorsionPair> phi_psi) {
    const std::size_t n = std::min(codes.size(), phi_psi.size());

    if (n == 0) return {};
    std::vector<Vec3> n_atoms(n);
    std::vector<Vec3> ca_atoms(n);
    std::vector<Vec3> c_atoms(n);
    n_atoms[0] = {0.0, 0.0, 0.0};
    ca_atoms[0] = {N_TO_CA.length, 0.0, 0.0};
    c_atoms[0] = {N_TO_CA.length + CA_TO_C.minus_length_cos, CA_TO_C.length_sin_angle, 0.0};
    for (std::size_t i = 1; i < n; ++i) {
        n_atoms[i] = place_by_torsion(n_atoms[i - 1], ca_atoms[i - 1], c_atoms[i - 1], C_TO_N, phi_psi[i - 1].psi_deg);
        ca_atoms[i] = place(ca_atoms[i - 1], c_atoms[i - 1], n_atoms[i], N_TO_CA.minus_length_cos, N_TO_CA_COS_OMEGA,
                            N_TO_CA_SIN_OMEGA);
        c_atoms[i] = place_by_torsion(c_atoms[i - 1], n_atoms[i], ca_atoms[i], CA_TO_C, phi_psi[i].phi_deg);
    }

    std::vector<BackboneAtom> atoms;
    atoms.reserve(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string code(codes[i]);
        const auto index = static_cast<std::uint32_t>(i);
        atoms.push_back({code, "N", n_atoms[i][0], n_atoms[i][1], n_atoms[i][2], index});
        atoms.push_back({code, "CA", ca_atoms[i][0], ca_atoms[i][1], ca_atoms[i][2], index});
        atoms.push_back({code, "C", c_atoms[i][0], c_atoms[i][1], c_atoms[i][2], index});
    }
    return atoms;
}

}  // namespace corvalith::protein
