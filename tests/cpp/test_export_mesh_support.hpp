// Small builders shared by the mesh export tests: hand-made phase maps and collected quads.
#pragma once

#include <string>
#include <vector>

#include "core/export/boundary_quads.hpp"

namespace corvalith::exporting::mesh_test {

inline sample::PhaseMap phase_map(sample::GridDims dims, std::vector<std::int32_t> grid,
                                  std::vector<std::string> phases = {"a", "b", "c"}) {
    return {std::move(grid), std::move(phases), dims};
}

inline std::vector<BoundaryQuad> collect_quads(const sample::PhaseMap& map, const Point& low, double size) {
    std::vector<BoundaryQuad> quads;
    boundary_quads(map, low, size, [&](const BoundaryQuad& quad) { quads.push_back(quad); });
    return quads;
}

}  // namespace corvalith::exporting::mesh_test
