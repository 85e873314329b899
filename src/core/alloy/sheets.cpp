// Gathering the numeric members of the search's element datasheets.
#include "core/alloy/sheets.hpp"

namespace corvalith::alloy {
namespace {

// The id is property_names' size at first sighting, so ids index property_names, and a repeated
// name gets its earlier id: "Density", "Melt", "Density" give 0, 1, 0.
std::size_t intern_property(ElementSheets& sheets, const std::string& name) {
    const auto [where, inserted] =
        sheets.property_ids.try_emplace(name, sheets.property_names.size());
    if (inserted) sheets.property_names.push_back(name);
    return where->second;
}

// Members without a double value are skipped; the rest are appended to out in the object's order.
void add_numeric_members(ElementSheets& sheets, const json::Object& object, std::vector<NumericMember>& out) {
    for (const json::Member& member : object) {
        if (const std::optional<double> value = member.value.as_double()) {
            out.push_back({intern_property(sheets, member.key), *value});
        }
    }
}

}  // namespace

// A name no datasheet carries gives nothing, so no element has a value for that target and every
// candidate misses it.
std::optional<std::size_t> ElementSheets::find_property(const std::string& name) const {
    const auto where = property_ids.find(name);
    if (where == property_ids.end()) return std::nullopt;
    return where->second;
}

ElementSheets gather_sheets(std::span<const std::string> element_names, const EntryLookup& lookup) {
    ElementSheets sheets;
    sheets.members.resize(element_names.size());
    for (std::size_t element = 0; element < element_names.size(); ++element) {
        const std::optional<json::Value> entry = lookup(element_names[element]);
        const json::Object* object = entry ? entry->object_if() : nullptr;
        // A missing datasheet, or one that is not an object, leaves the element's member list
        // empty.
        if (object == nullptr) continue;
        add_numeric_members(sheets, *object, sheets.members[element]);
        const json::Value* properties = object->find("Properties");
        if (properties != nullptr && properties->is_object()) {
            add_numeric_members(sheets, *properties->object_if(), sheets.members[element]);
        }
    }
    return sheets;
}

}  // namespace corvalith::alloy
