// One-sided Jacobi SVD of a 3x3 matrix: rotate pairs of columns of m (accumulating the rotations
// in v) until all columns are mutually orthogonal; then the column lengths are the singular
// values and the normalised columns make up u. Directions that carry no length (rank-deficient
// input) are completed to a right-handed orthonormal basis.
#include "core/protein/svd3.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::protein {
namespace {

// Working form: three column vectors.
using Columns = std::array<Vec3, 3>;

Columns columns_of(const Mat3& m) {
    return {{{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}}};
}

Mat3 matrix_of(const Columns& c) {
    return {{{c[0][0], c[1][0], c[2][0]}, {c[0][1], c[1][1], c[2][1]}, {c[0][2], c[1][2], c[2][2]}}};
}

// (x, y) <- (c x - s y, s x + c y)
void rotate(Vec3& x, Vec3& y, double c, double s) {
    for (int k = 0; k < 3; ++k) {
        const double xk = x[k];
        const double yk = y[k];
        x[k] = c * xk - s * yk;
        y[k] = s * xk + c * yk;
    }
}

// One rotation that makes columns i and j orthogonal; false when they already are. NaN
// comparisons come out as "already orthogonal", so non-finite input ends the sweeps.
bool orthogonalize_pair(Columns& a, Columns& v, int i, int j) {
    const double alpha = dot(a[i], a[i]);
    const double beta = dot(a[j], a[j]);
    const double gamma = dot(a[i], a[j]);
    if (!(std::fabs(gamma) > SVD_TOLERANCE * std::sqrt(alpha) * std::sqrt(beta))) return false;
    // The smaller root of t^2 + 2 zeta t - 1 = 0; hypot keeps a huge zeta from overflowing.
    const double zeta = (beta - alpha) / (2.0 * gamma);
    const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::hypot(1.0, zeta));
    const double c = 1.0 / std::hypot(1.0, t);
    const double s = c * t;
    rotate(a[i], a[j], c, s);
    rotate(v[i], v[j], c, s);
    return true;
}

// The power of two that brings the largest entry into [1, 2). Scaling by it is exact and leaves
// u and v alone; it keeps the squared column lengths away from overflow and underflow whatever
// the magnitude of the input.
int magnitude_exponent(const Mat3& m) {
    double largest = 0.0;
    for (const Vec3& row : m) {
        for (double x : row) largest = std::max(largest, std::fabs(x));
    }
    if (largest == 0.0 || !std::isfinite(largest)) return 0;
    return std::ilogb(largest);
}

Columns scaled_columns(const Mat3& m, int exponent) {
    Columns a = columns_of(m);
    for (Vec3& column : a) {
        for (double& x : column) x = std::ldexp(x, -exponent);
    }
    return a;
}

// Column indices by descending length, equal lengths in column order. Plain compare-and-swap,
// so NaN lengths cannot upset a sorting algorithm's ordering requirements.
std::array<int, 3> descending_order(const Vec3& lengths) {
    std::array<int, 3> order{0, 1, 2};
    auto settle = [&](int p, int q) {
        if (lengths[order[q]] > lengths[order[p]]) std::swap(order[p], order[q]);
    };
    settle(1, 2);
    settle(0, 1);
    settle(1, 2);
    return order;
}

// A column shorter than SVD_TOLERANCE times the whole matrix's norm is rounding noise: its
// direction is meaningless, and rotating it against a long column only cancels it down to the
// noise of the noise, sweep after sweep. Setting it to zero (a change far below the matrix's own
// rounding) ends that, and the basis completion below gives it a proper direction instead.
void zero_negligible_columns(Columns& a, double floor_squared) {
    for (Vec3& column : a) {
        if (dot(column, column) <= floor_squared) column = {0.0, 0.0, 0.0};
    }
}

// A unit vector orthogonal to the unit vector u: crossed with the axis u leans on least.
Vec3 any_orthogonal(const Vec3& u) {
    const double ax = std::fabs(u[0]);
    const double ay = std::fabs(u[1]);
    const double az = std::fabs(u[2]);
    Vec3 axis{0.0, 0.0, 1.0};
    if (ax <= ay && ax <= az) axis = {1.0, 0.0, 0.0};
    else if (ay <= az) axis = {0.0, 1.0, 0.0};
    return normalized(cross(u, axis));
}

}  // namespace

std::optional<Svd3> svd3(const Mat3& m) {
    const int exponent = magnitude_exponent(m);
    Columns a = scaled_columns(m, exponent);
    Columns v = columns_of(identity3());
    const double floor_squared = SVD_TOLERANCE * SVD_TOLERANCE * (dot(a[0], a[0]) + dot(a[1], a[1]) + dot(a[2], a[2]));
    bool settled = false;
    for (int sweep = 0; sweep < SVD_MAX_SWEEPS && !settled; ++sweep) {
        zero_negligible_columns(a, floor_squared);
        bool rotated = orthogonalize_pair(a, v, 0, 1);
        rotated = orthogonalize_pair(a, v, 0, 2) || rotated;
        rotated = orthogonalize_pair(a, v, 1, 2) || rotated;
        settled = !rotated;
    }
    if (!settled) return std::nullopt;

    Vec3 lengths{std::sqrt(dot(a[0], a[0])), std::sqrt(dot(a[1], a[1])), std::sqrt(dot(a[2], a[2]))};
    const std::array<int, 3> order = descending_order(lengths);

    Columns u{};
    Columns v_sorted{};
    Vec3 singular{};
    int nonzero = 0;
    for (int k = 0; k < 3; ++k) {
        const int source = order[k];
        v_sorted[k] = v[source];
        singular[k] = std::ldexp(lengths[source], exponent);
        if (lengths[source] > 0.0) {
            u[k] = normalized(a[source]);
            ++nonzero;
        }
    }
    if (nonzero == 0) u = columns_of(identity3());
    else if (nonzero == 1) {
        u[1] = any_orthogonal(u[0]);
        u[2] = cross(u[0], u[1]);
    } else if (nonzero == 2) {
        u[2] = normalized(cross(u[0], u[1]));
    }
    return Svd3{matrix_of(u), singular, matrix_of(v_sorted)};
}

}  // namespace corvalith::protein
