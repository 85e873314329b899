// Singular value decomposition of a 3x3 matrix by one-sided Jacobi rotations, small enough to
// carry in the engine instead of a linear-algebra library every user would have to install.
#pragma once

#include <optional>

#include "core/protein/vec3.hpp"

namespace corvalith::protein {

// m = u * diag(singular_values) * v^T with u, v orthogonal (row-major) and the singular values
// descending and non-negative; column k of u and v belongs to singular value k.
struct Svd3 {
    Mat3 u;
    Vec3 singular_values;
    Mat3 v;
};

// Columns count as orthogonal once |ci . cj| <= SVD_TOLERANCE * |ci| |cj|.
inline constexpr double SVD_TOLERANCE = 1.1102230246251565e-15;  // 5 x double epsilon
// Jacobi on 3x3 settles in a handful of sweeps; the bound is only a backstop against spinning.
inline constexpr int SVD_MAX_SWEEPS = 64;

// Nothing when the rotations do not settle within SVD_MAX_SWEEPS. Non-finite entries give
// non-finite factors, never a hang.
std::optional<Svd3> svd3(const Mat3& m);

}  // namespace corvalith::protein
