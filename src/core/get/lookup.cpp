// lookup_by_spec: formula detection on the trimmed text, names looked up exactly as given.
#include "core/get/lookup.hpp"

#include "core/common/fault.hpp"
#include "core/get/formula.hpp"
#include "core/registry/registry.hpp"
#include "core/registry/tier.hpp"
#include "core/text/unicode.hpp"

namespace corvalith::get {

Result<json::Value> lookup_by_spec(std::string_view spec, const std::optional<std::string>& scope) {
    if (spec.empty()) CORVALITH_FAULT("py_get: spec must be non-empty");
    const std::optional<Tier> tier = scope ? parse_tier(*scope) : std::nullopt;

    const std::string_view trimmed = text::trim(spec);
    if (!trimmed.empty() && trimmed.front() == '{' && trimmed.back() == '}') return resolve_formula(trimmed, spec);

    // Names are not trimmed: " Fe" is a different name from "Fe".
    return DATA().resolve_entry(spec, tier);
}

}  // namespace corvalith::get
