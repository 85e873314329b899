// The faces of every phase's shell as axis-aligned rectangles of the lattice: a unit square
// wherever a voxel of the phase meets a voxel of another phase or the outside of the grid, and,
// when merging, the squares of one plane, orientation and phase gathered greedily into maximal
// rectangles (each grown along its row as far as it goes, then row by row while whole rows fit).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/sample/grid.hpp"

namespace corvalith::exporting {

struct FaceRectangle {
    std::uint8_t axis;        // the axis the face is normal to
    std::int8_t normal_sign;  // the direction out of the phase's voxels along it
    std::uint32_t plane;      // the lattice plane the face lies in
    // Lattice coordinates along the two other axes (lower axis first): low corner and high corner.
    std::array<std::uint32_t, 2> low, high;
};

// One list of rectangles per phase (index into map.phases), planes in order x, y, z.
// Reports progress per plane. Lattice coordinates must fit 32 bits (see require_shells_fit).
std::vector<std::vector<FaceRectangle>> face_rectangles(const sample::PhaseMap& map, bool merge);

}  // namespace corvalith::exporting
