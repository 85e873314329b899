// Entry lookup, numeric property map and identifier rule shared by the GLSL and HLSL writers.
#include "core/export/shader_inputs.hpp"

#include <string>

#include "core/registry/registry.hpp"

namespace corvalith::exporting {

namespace {

void insert_numbers(NumericPropertyMap& map, const json::Object& object) {
    for (const json::Member& member : object) {
        if (const std::optional<double> number = member.value.as_double()) map.insert_or_assign(member.key, *number);
    }
}

bool is_ascii_alnum(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Result<json::Value> lookup_export_entry(std::string_view name) {
    std::optional<json::Value> entry = DATA().find_entry(name);
    if (!entry) return not_found("export: entry '" + std::string(name) + "' not found in corvalith registry");
    return std::move(*entry);
}

NumericPropertyMap numeric_property_map(const json::Value& entry) {
    NumericPropertyMap map;
    const json::Object* members = entry.object_if();
    if (members == nullptr) return map;
    insert_numbers(map, *members);
    const json::Value* properties = members->find("Properties");
    if (const json::Object* nested = properties == nullptr ? nullptr : properties->object_if()) {
        insert_numbers(map, *nested);
    }
    return map;
}

std::string shader_identifier(std::string_view name) {
    std::string identifier;
    identifier.reserve(name.size() + 1);
    bool in_multibyte = false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The continuation bytes of a multi-byte character add nothing: the character's lead
        // byte already stood for it with one "_".
        if (in_multibyte && is_continuation(byte)) continue;
        in_multibyte = byte >= 0x80;
        identifier += is_ascii_alnum(byte) ? c : '_';
    }
    if (!identifier.empty() && identifier[0] >= '0' && identifier[0] <= '9') identifier.insert(identifier.begin(), '_');
    return identifier;
}

double property_or(const NumericPropertyMap& map, std::initializer_list<std::string_view> keys, double fallback) {
    for (const std::string_view key : keys) {
        const auto found = map.find(key);
        if (found != map.end()) return found->second;
    }
    return fallback;
}

}  // namespace corvalith::exporting
