// py_build_backbone_from_entry's engine operation: registry lookup, residue list, build. Kept
// apart from the residue reader so that reader can be tested without a registry.
#include "core/protein/backbone_entry.hpp"

#include "core/common/fault.hpp"
#include "core/registry/registry.hpp"

namespace corvalith::protein {

Result<std::vector<BackboneAtom>> build_backbone_from_entry(std::string_view entry_name) {
    if (entry_name.empty()) CORVALITH_FAULT("build_backbone_from_entry: name must be non-empty");
    const std::string quoted = "build_backbone_from_entry: entry '" + std::string(entry_name) + "'";
    const std::optional<json::Value> entry = DATA().find_entry(entry_name);
    if (!entry) return not_found(quoted + " not found");
    const std::optional<ResidueList> residues = residue_list(*entry);
    if (!residues) return not_found(quoted + " has no 'residues' array");

    // Codes are handed over already split, so a residue always stays one residue.
    const std::vector<std::string_view> codes(residues->codes.begin(), residues->codes.end());
    return build_backbone_from_codes(codes, residues->phi_psi);
}

}  // namespace corvalith::protein
