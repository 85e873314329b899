// lookup_entry: the registry's exact-name fetch with the sampling subsystem's message.
#include "core/sample/lookup.hpp"

#include "core/registry/registry.hpp"

namespace corvalith::sample {

Result<json::Value> lookup_entry(std::string_view name) {
    if (auto entry = DATA().find_entry(name)) return std::move(*entry);
    return not_found("sample::lookup_entry: no datasheet found for '" + std::string(name) + "'");
}

}  // namespace corvalith::sample
