// Backbone of a protein datasheet: the residue list of a registry entry, handed to the builder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"
#include "core/protein/backbone.hpp"

namespace corvalith::protein {

// What the builder needs from a datasheet: one code and one torsion pair per residue element.
struct ResidueList {
    std::vector<std::string> codes;
    std::vector<TorsionPair> phi_psi;
};

// Reads "residues" (or, only when that member is absent, "Residues"), which must be an array.
// Each element gives the first character of its "residue" string (else "X") and its numeric
// "phi" and "psi" (else 0.0); malformed elements take those defaults. Nothing when the entry is
// not an object or has no such array.
std::optional<ResidueList> residue_list(const json::Value& entry);

// The backbone of the registry entry named exactly `entry_name`. Fails (not found) with
// "build_backbone_from_entry: entry '<name>' not found" or "... has no 'residues' array".
// An empty name is a programming error (InternalFault
// "build_backbone_from_entry: name must be non-empty").
Result<std::vector<BackboneAtom>> build_backbone_from_entry(std::string_view entry_name);

}  // namespace corvalith::protein
