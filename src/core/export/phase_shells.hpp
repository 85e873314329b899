// One closed surface per phase: the boundary of the phase's voxels, taken as solids that touch
// through faces only. A face between two phases belongs to both shells, once facing each way; a
// face on the box hull belongs to its voxel's phase. Every shell is a 2-manifold: each edge has
// exactly two triangles and each vertex's triangles form one fan. Where voxels of a phase meet only
// along an edge or at a corner the shell passes between them, with a vertex of its own on each
// side; where the two sides of such an edge are also joined at both of its ends, one side takes an
// extra vertex a quarter of the way along the edge.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/export/boundary_quads.hpp"
#include "core/sample/grid.hpp"

namespace corvalith::exporting {

struct PhaseShell {
    std::int32_t phase;  // index into the phase map's phases
    std::uint32_t first_vertex, vertex_count;
    std::uint64_t first_triangle, triangle_count;
};

struct ShellMesh {
    std::vector<std::array<float, 3>> positions;           // all shells' vertices, shell after shell
    std::vector<std::array<std::uint32_t, 3>> triangles;  // indices into positions, counter-clockwise from outside
    std::vector<std::uint8_t> sides;                      // each triangle's LatticeFace::side
    std::vector<PhaseShell> shells;                       // the phases that have voxels, in phase order
};

// The shells of the map, the box corner at min_corner, positions the nearest binary32 of the
// lattice coordinates. With `merge`, coplanar faces are merged into maximal rectangles, each split
// into triangles at every vertex of the shell on its edges, so that no vertex lies on another
// triangle's edge; otherwise every unit face is two triangles (three where it takes an extra vertex).
// Reports progress per plane and per rectangle.
ShellMesh phase_shells(const sample::PhaseMap& map, const Point& min_corner, double voxel_size, bool merge);

// Throws TooLarge ("<origin>: a grid of NX x NY x NZ voxels cannot be held in memory (...)") when
// the shells of the map, at their largest (unmerged), with `writer_bytes_per_face` more per unit
// face for the writer's own copy, exceed the machine's memory, or when the lattice does not fit
// 32-bit coordinates; so that a mesh too large to hold is refused before it is built.
void require_shells_fit(std::string_view origin, const sample::PhaseMap& map, std::uint64_t writer_bytes_per_face);

}  // namespace corvalith::exporting
