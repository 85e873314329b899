// Face rectangles, plane by plane: label each unit square with the phase whose shell it belongs
// to (once per orientation), then cover equal labels with rectangles.
#include "core/export/face_rectangles.hpp"

#include "core/common/fault.hpp"
#include "core/common/progress.hpp"
#include "core/export/boundary_quads.hpp"
#include "core/export/vertex_fans.hpp"

namespace corvalith::exporting {

namespace {

constexpr std::int32_t NO_FACE = -1;

// Covers the labelled squares of one plane (rows along the first other axis, `columns` squares
// each) and clears the labels as it goes.
void cover(std::vector<std::int32_t>& labels, std::uint32_t columns, bool merge, const FaceRectangle& shape,
           std::vector<std::vector<FaceRectangle>>& out) {
    const auto rows = static_cast<std::uint32_t>(labels.size() / columns);
    for (std::uint32_t u = 0; u < rows; ++u) {
        for (std::uint32_t v = 0; v < columns; ++v) {
            const std::int32_t label = labels[std::size_t{u} * columns + v];
            if (label == NO_FACE) continue;
            if (label < 0 || static_cast<std::size_t>(label) >= out.size()) {
                CORVALITH_FAULT("face_rectangles: phase index outside the phase list");
            }
            std::uint32_t v_end = v + 1;
            std::uint32_t u_end = u + 1;
            if (merge) {
                while (v_end < columns && labels[std::size_t{u} * columns + v_end] == label) ++v_end;
                auto row_fits = [&](std::uint32_t row) {
                    for (std::uint32_t w = v; w < v_end; ++w) {
                        if (labels[std::size_t{row} * columns + w] != label) return false;
                    }
                    return true;
                };
                while (u_end < rows && row_fits(u_end)) ++u_end;
            }
            for (std::uint32_t row = u; row < u_end; ++row) {
                for (std::uint32_t w = v; w < v_end; ++w) labels[std::size_t{row} * columns + w] = NO_FACE;
            }
            FaceRectangle rectangle = shape;
            rectangle.low = {u, v};
            rectangle.high = {u_end, v_end};
            out[static_cast<std::size_t>(label)].push_back(rectangle);
        }
    }
}

}  // namespace

std::vector<std::vector<FaceRectangle>> face_rectangles(const sample::PhaseMap& map, bool merge) {
    detail::check_grid_size(map);
    const std::array<std::uint64_t, 3> size{map.dims.nx, map.dims.ny, map.dims.nz};
    const std::array<std::uint64_t, 3> stride{size[1] * size[2], size[2], 1};
    const std::int32_t* const grid = map.grid.data();
    std::vector<std::vector<FaceRectangle>> shells(map.phases.size());

    progress::Ticker ticker(size[0] + size[1] + size[2] + 3);
    std::uint64_t planes_done = 0;
    std::vector<std::int32_t> outward_up, outward_down;
    for (int axis = 0; axis < 3; ++axis) {
        const std::array<int, 2> others = other_axes(axis);
        const std::uint64_t rows = size[static_cast<std::size_t>(others[0])];
        const std::uint64_t columns = size[static_cast<std::size_t>(others[1])];
        const std::uint64_t row_stride = stride[static_cast<std::size_t>(others[0])];
        const std::uint64_t column_stride = stride[static_cast<std::size_t>(others[1])];
        const std::uint64_t plane_stride = stride[static_cast<std::size_t>(axis)];
        outward_up.assign(rows * columns, NO_FACE);
        outward_down.assign(rows * columns, NO_FACE);
        for (std::uint64_t plane = 0; plane <= size[static_cast<std::size_t>(axis)]; ++plane) {
            ticker.advance(planes_done++);
            const bool has_below = plane > 0, has_above = plane < size[static_cast<std::size_t>(axis)];
            for (std::uint64_t u = 0; u < rows; ++u) {
                for (std::uint64_t v = 0; v < columns; ++v) {
                    const std::uint64_t at = u * row_stride + v * column_stride;
                    const std::int32_t below = has_below ? grid[at + (plane - 1) * plane_stride] : NO_FACE;
                    const std::int32_t above = has_above ? grid[at + plane * plane_stride] : NO_FACE;
                    const bool differ = below != above;
                    outward_up[u * columns + v] = differ ? below : NO_FACE;
                    outward_down[u * columns + v] = differ ? above : NO_FACE;
                }
            }
            const auto plane32 = static_cast<std::uint32_t>(plane);
            const auto axis8 = static_cast<std::uint8_t>(axis);
            cover(outward_up, static_cast<std::uint32_t>(columns), merge, {axis8, 1, plane32, {}, {}}, shells);
            cover(outward_down, static_cast<std::uint32_t>(columns), merge, {axis8, -1, plane32, {}, {}}, shells);
        }
    }
    return shells;
}

}  // namespace corvalith::exporting
