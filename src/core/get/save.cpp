// save_entry: the checks in their fixed order, then one insert into the registry.
#include "core/get/save.hpp"

#include <utility>

#include "core/common/fault.hpp"
#include "core/json/reader.hpp"
#include "core/registry/registry.hpp"
#include "core/registry/tier.hpp"

namespace corvalith::get {

Result<std::optional<json::Value>> save_entry(std::string name, std::string_view data_json,
                                              std::string_view tier_text) {
    // Both faults are checked before parsing, so an empty name together with invalid JSON is a
    // fault rather than invalid input.
    if (name.empty()) CORVALITH_FAULT("py_save: name must be non-empty");
    if (tier_text.empty()) CORVALITH_FAULT("py_save: tier_str must be non-empty");
    json::ParseResult parsed = json::parse(data_json);
    if (!parsed.ok) return invalid_input("data_json is not valid JSON: " + parsed.error.message());
    const std::optional<Tier> tier = parse_tier(tier_text);
    if (!tier) return invalid_input("unknown tier: " + std::string(tier_text));
    // The registry receives the tier's name as tier_name gives it, not tier_text as passed. On
    // this path the registry is touched only here.
    return DATA().insert_entry(tier_name(*tier), std::move(name), std::move(parsed.value));
}

}  // namespace corvalith::get
