// Fixed-size 3-vectors and 3x3 matrices for the protein geometry code: the few operations the
// superposition and the chain placement need, evaluated in a fixed order so results are
// reproducible bit for bit.
#pragma once

#include <array>
#include <cmath>

namespace corvalith::protein {

using Vec3 = std::array<double, 3>;
// Row-major: m[row][column].
using Mat3 = std::array<Vec3, 3>;

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero vector stays zero rather than turning into NaNs.
inline Vec3 normalized(const Vec3& v) {
    const double length_squared = dot(v, v);
    if (length_squared == 0.0) return {0.0, 0.0, 0.0};
    const double length = std::sqrt(length_squared);
    return {v[0] / length, v[1] / length, v[2] / length};
}

inline Mat3 identity3() { return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}; }

// Cofactor expansion along the first row.
inline double determinant(const Mat3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// a * diag(d) * b^T: the form both the rotation and the reflection test are built from.
inline Mat3 product_with_transpose(const Mat3& a, const Vec3& d, const Mat3& b) {
    Mat3 result{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result[i][j] = a[i][0] * d[0] * b[j][0] + a[i][1] * d[1] * b[j][1] + a[i][2] * d[2] * b[j][2];
        }
    }
    return result;
}

inline Vec3 multiply(const Mat3& m, const Vec3& v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }

}  // namespace corvalith::protein
