// The boundary faces' geometry: grid check, plane coordinates and their texts, quads, triangulation.
#include "core/export/boundary_quads.hpp"

#include "core/common/fault.hpp"
#include "core/json/number_text.hpp"

namespace corvalith::exporting {

namespace {

std::vector<double> plane_coordinates(std::uint64_t voxels, double voxel_size, double corner) {
    std::vector<double> planes(static_cast<std::size_t>(voxels) + 1);
    for (std::uint64_t p = 0; p <= voxels; ++p) planes[p] = static_cast<double>(p) * voxel_size + corner;
    return planes;
}

}  // namespace

namespace detail {

void check_grid_size(const sample::PhaseMap& map) {
    const sample::GridDims& dims = map.dims;
    // Dividing instead of multiplying keeps the test free of overflow.
    const std::uint64_t size = map.grid.size();
    const bool matches = dims.nx > 0 && dims.ny > 0 && dims.nz > 0 && size % dims.nz == 0 &&
                         (size / dims.nz) % dims.ny == 0 && size / dims.nz / dims.ny == dims.nx;
    if (!matches) CORVALITH_FAULT("boundary_quads: phase map size does not match its dimensions");
}

}  // namespace detail

std::uint64_t boundary_quad_count(const sample::PhaseMap& map) {
    std::uint64_t count = 0;
    for_each_boundary_face(map, [&](const LatticeFace&) { ++count; });
    return count;
}

LatticePlanes lattice_planes(const sample::PhaseMap& map, const Point& min_corner, double voxel_size) {
    detail::check_grid_size(map);  // the plane counts below trust the dimensions
    const sample::GridDims& dims = map.dims;
    return {{plane_coordinates(dims.nx, voxel_size, min_corner[0]),
             plane_coordinates(dims.ny, voxel_size, min_corner[1]),
             plane_coordinates(dims.nz, voxel_size, min_corner[2])}};
}

PlaneTexts plane_texts(const LatticePlanes& planes) {
    PlaneTexts texts;
    for (int axis = 0; axis < 3; ++axis) {
        texts[axis].reserve(planes.along[axis].size());
        for (double coordinate : planes.along[axis]) texts[axis].push_back(json::fixed6(coordinate));
    }
    return texts;
}

BoundaryQuad to_quad(const LatticeFace& face, const LatticePlanes& planes) {
    return {{planes.at(face.corner(0)), planes.at(face.corner(1)), planes.at(face.corner(2)),
             planes.at(face.corner(3))},
            face.normal(),
            face.phase};
}

bool corners_wind_along(const Point& normal) { return normal[0] > 0 || normal[1] < 0 || normal[2] > 0; }

const FacetCorners& facet_corners(const Point& normal) {
    static constexpr FacetCorners ALONG_CORNER_ORDER{{{0, 1, 2}, {0, 2, 3}}};
    static constexpr FacetCorners AGAINST_CORNER_ORDER{{{0, 2, 1}, {0, 3, 2}}};
    return corners_wind_along(normal) ? ALONG_CORNER_ORDER : AGAINST_CORNER_ORDER;
}

}  // namespace corvalith::exporting
