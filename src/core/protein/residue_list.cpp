// Reading the residue array of a protein datasheet; lenient per element, strict about the array.
#include <optional>

#include "core/protein/backbone_entry.hpp"
#include "core/protein/characters.hpp"

namespace corvalith::protein {
namespace {

const json::Value* residue_array(const json::Object& entry) {
    // The lower-case key wins whenever present, so a non-array "residues" gives nothing even when
    // "Residues" holds a valid array.
    const json::Value* residues = entry.find("residues");
    if (residues == nullptr) residues = entry.find("Residues");
    if (residues == nullptr || !residues->is_array()) return nullptr;
    return residues;
}

std::string residue_code(const json::Object& element) {
    const json::Value* residue = element.find("residue");
    const std::string* text = residue == nullptr ? nullptr : residue->string_if();
    // A missing, non-string or empty "residue" gives "X". Otherwise only the first UTF-8 character
    // is kept, so "Ala" becomes "A".
    if (text == nullptr || text->empty()) return "X";
    return std::string(first_character(*text));
}

double angle_or_zero(const json::Object& element, std::string_view key) {
    const json::Value* angle = element.find(key);
    if (angle == nullptr) return 0.0;
    // A present value that as_double cannot read also falls back to 0.0.
    return angle->as_double().value_or(0.0);
}

}  // namespace

std::optional<ResidueList> residue_list(const json::Value& entry) {
    const json::Object* object = entry.object_if();
    if (object == nullptr) return std::nullopt;
    const json::Value* residues = residue_array(*object);
    if (residues == nullptr) return std::nullopt;

    ResidueList list;
    // residue_array has already checked is_array, so array_if cannot be null here.
    const json::Array& elements = *residues->array_if();
    list.codes.reserve(elements.size());
    list.phi_psi.reserve(elements.size());
    for (const json::Value& element : elements) {
        const json::Object* fields = element.object_if();
        // A non-object element still adds an "X" and a (0, 0) pair, so codes and phi_psi stay as
        // long as the array.
        if (fields == nullptr) {
            list.codes.emplace_back("X");
            list.phi_psi.push_back({0.0, 0.0});
            continue;
        }
        list.codes.push_back(residue_code(*fields));
        list.phi_psi.push_back({angle_or_zero(*fields, "phi"), angle_or_zero(*fields, "psi")});
    }
    return list;
}

}  // namespace corvalith::protein
