// GLSL shader export: a function returning a material's bulk constants as a vec4
// (density, IOR, SSS red, SSS green).
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::exporting {

// Which constants come from the datasheet; a constant whose flag is off takes its fallback.
struct GlslFlags {
    bool include_density = true;
    bool include_ior = true;
    bool include_sss = true;
};

// The source for the entry stored under exactly `name`. Internal fault for an empty name;
// fails (not found) with lookup_export_entry's message.
Result<std::string> export_glsl(std::string_view name, const GlslFlags& flags);

// The source text for an entry already fetched.
std::string glsl_source(std::string_view name, const json::Value& entry, const GlslFlags& flags);

}  // namespace corvalith::exporting
