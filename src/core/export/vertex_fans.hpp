// How the faces of one phase's shell meet at a lattice point. The shell is the surface of the
// phase's voxels taken as solids that touch through faces only: where two of them meet only along
// an edge or at a corner, the surface passes between them. Which faces meet at a point, and how they
// group into fans, depends only on which of the eight voxels around the point belong to the phase.
#pragma once

#include <array>
#include <cstdint>

namespace corvalith::exporting {

// The eight voxels around a lattice point q, one bit each: bit 4a + 2b + c is the voxel whose lower
// corner is q - 1 + (a, b, c).
using VoxelMask = unsigned;

// The two axes other than `axis`, lower first.
constexpr std::array<int, 2> other_axes(int axis) {
    return axis == 0 ? std::array<int, 2>{1, 2} : axis == 1 ? std::array<int, 2>{0, 2} : std::array<int, 2>{0, 1};
}

// The twelve unit squares through a point: 4 * axis + 2 * s + t names the square in the plane normal
// to `axis` that lies on side s of the point along the first other axis and on side t along the
// second (0 towards lower coordinates, 1 towards higher).
constexpr int square_slot(int axis, int s, int t) { return 4 * axis + 2 * s + t; }

struct VertexFans {
    // The fan of each square (0, 1, ... by first square), or -1 where the square is no face.
    std::array<std::int8_t, 12> fan;
    // Per half-edge 2 * axis + side (side 1: the edge towards higher coordinates): the four voxels
    // around it touch only along it (two of the phase, diagonally) and yet the two pieces of surface
    // that meet there belong to one fan at this point.
    std::array<bool, 6> joined;
    // Some half-edge from the point has such a diagonal contact.
    bool has_edge_contact;
};

// The fans for each of the 256 masks, worked out once.
const VertexFans& vertex_fans(VoxelMask mask);

}  // namespace corvalith::exporting
