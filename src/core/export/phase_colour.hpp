// The colour each phase is drawn in, the same in every mesh format that carries materials.
#pragma once

#include <string_view>

#include "core/common/fnv1a.hpp"
#include "core/export/boundary_quads.hpp"

namespace corvalith::exporting {

// Red, green, blue in 0..1: bytes 6, 4 and 2 (from the least significant) of the FNV-1a hash of
// the phase name, each over 255, as in the MTL library's "Kd" line.
inline Point phase_colour(std::string_view phase) {
    const std::uint64_t hash = fnv1a(phase);
    auto component = [hash](int shift) { return static_cast<double>((hash >> shift) % 256) / 255; };
    return {component(48), component(32), component(16)};
}

}  // namespace corvalith::exporting
