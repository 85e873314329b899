// The fan table: for every mask, the faces at the point, united across each edge they share.
#include "core/export/vertex_fans.hpp"

#include <numeric>

namespace corvalith::exporting {

namespace {

bool holds(VoxelMask mask, const std::array<int, 3>& voxel) {
    return ((mask >> (4 * voxel[0] + 2 * voxel[1] + voxel[2])) & 1u) != 0;
}

// The square normal to `axis` on the given side of the point along each other axis.
int slot_towards(int axis, const std::array<int, 3>& side) {
    const std::array<int, 2> others = other_axes(axis);
    return square_slot(axis, side[others[0]], side[others[1]]);
}

class Fans {
public:
    explicit Fans(VoxelMask mask) : mask_(mask) {
        std::iota(parent_.begin(), parent_.end(), 0);
        for (int axis = 0; axis < 3; ++axis) {
            for (int s = 0; s < 2; ++s) {
                for (int t = 0; t < 2; ++t) {
                    std::array<int, 3> below{}, above{};
                    const std::array<int, 2> others = other_axes(axis);
                    below[others[0]] = above[others[0]] = s;
                    below[others[1]] = above[others[1]] = t;
                    above[axis] = 1;
                    present_[static_cast<std::size_t>(square_slot(axis, s, t))] = holds(mask, below) != holds(mask, above);
                }
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) unite_around(axis, side);
        }
    }

    VertexFans table() {
        VertexFans fans{};
        std::array<std::int8_t, 12> number_of_root;
        number_of_root.fill(-1);
        std::int8_t next = 0;
        for (std::size_t slot = 0; slot < 12; ++slot) {
            fans.fan[slot] = -1;
            if (!present_[slot]) continue;
            std::int8_t& number = number_of_root[static_cast<std::size_t>(root(static_cast<int>(slot)))];
            if (number < 0) number = next++;
            fans.fan[slot] = number;
        }
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const Ring ring = ring_around(axis, side);
                if (!ring.diagonal) continue;
                fans.has_edge_contact = true;
                // Each voxel of the phase has its two faces at the edge; one face of each piece.
                const int first = ring.faces_normal_to_first[ring.first_piece_t];
                const int second = ring.faces_normal_to_first[1 - ring.first_piece_t];
                fans.joined[static_cast<std::size_t>(2 * axis + side)] =
                    fans.fan[static_cast<std::size_t>(first)] == fans.fan[static_cast<std::size_t>(second)];
            }
        }
        return fans;
    }

private:
    // The four voxels around a half-edge, V(s, t) by their side along the edge's first and second
    // other axes, and the four squares between them.
    struct Ring {
        std::array<std::array<bool, 2>, 2> holds;     // [s][t]
        std::array<int, 2> faces_normal_to_first;     // between V(0, t) and V(1, t), by t
        std::array<int, 2> faces_normal_to_second;    // between V(s, 0) and V(s, 1), by s
        bool diagonal;
        int first_piece_t;  // t of the piece's voxel with s = 0, when diagonal
    };

    Ring ring_around(int axis, int side) const {
        const std::array<int, 2> others = other_axes(axis);
        Ring ring{};
        for (int s = 0; s < 2; ++s) {
            for (int t = 0; t < 2; ++t) {
                std::array<int, 3> voxel{};
                voxel[axis] = side;
                voxel[others[0]] = s;
                voxel[others[1]] = t;
                ring.holds[s][t] = holds(mask_, voxel);
            }
        }
        for (int t = 0; t < 2; ++t) {
            std::array<int, 3> at{};
            at[axis] = side;
            at[others[1]] = t;
            ring.faces_normal_to_first[t] = slot_towards(others[0], at);
        }
        for (int s = 0; s < 2; ++s) {
            std::array<int, 3> at{};
            at[axis] = side;
            at[others[0]] = s;
            ring.faces_normal_to_second[s] = slot_towards(others[1], at);
        }
        const auto& h = ring.holds;
        ring.diagonal = h[0][0] == h[1][1] && h[0][1] == h[1][0] && h[0][0] != h[0][1];
        ring.first_piece_t = h[0][0] ? 0 : 1;
        return ring;
    }

    // Pairs the faces around one half-edge: the two there are, or, where the voxels touch
    // diagonally, each voxel's own two.
    void unite_around(int axis, int side) {
        const Ring ring = ring_around(axis, side);
        if (ring.diagonal) {
            for (int s = 0; s < 2; ++s) {
                for (int t = 0; t < 2; ++t) {
                    if (ring.holds[s][t]) unite(ring.faces_normal_to_first[t], ring.faces_normal_to_second[s]);
                }
            }
            return;
        }
        int found[4], count = 0;
        for (int slot : {ring.faces_normal_to_first[0], ring.faces_normal_to_first[1], ring.faces_normal_to_second[0],
                         ring.faces_normal_to_second[1]}) {
            if (present_[static_cast<std::size_t>(slot)]) found[count++] = slot;
        }
        if (count == 2) unite(found[0], found[1]);
    }

    int root(int slot) {
        while (parent_[static_cast<std::size_t>(slot)] != slot) slot = parent_[static_cast<std::size_t>(slot)];
        return slot;
    }
    void unite(int a, int b) { parent_[static_cast<std::size_t>(root(a))] = root(b); }

    VoxelMask mask_;
    std::array<bool, 12> present_{};
    std::array<int, 12> parent_{};
};

std::array<VertexFans, 256> all_fans() {
    std::array<VertexFans, 256> tables{};
    for (VoxelMask mask = 0; mask < 256; ++mask) tables[mask] = Fans(mask).table();
    return tables;
}

}  // namespace

const VertexFans& vertex_fans(VoxelMask mask) {
    static const std::array<VertexFans, 256> TABLES = all_fans();
    return TABLES[mask & 0xFFu];
}

}  // namespace corvalith::exporting
