// Kabsch superposition: centre both sets, decompose their 3x3 covariance, build the best proper
// rotation (a reflection is never allowed) and measure what is left. Sums run in point order.
#include "core/protein/kabsch.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "core/common/fault.hpp"
#include "core/protein/svd3.hpp"
#include "core/protein/vec3.hpp"

namespace corvalith::protein {
namespace {

// Built with append: "literal" + std::string trips a false -Wrestrict in g++ 12.
std::string shape_text(const MatrixView& m) {
    std::string text = "[";
    text.append(std::to_string(m.rows)).append(", ").append(std::to_string(m.columns)).append("]");
    return text;
}

Vec3 row(const MatrixView& m, std::size_t k) {
    return {m.values[3 * k], m.values[3 * k + 1], m.values[3 * k + 2]};
}

Vec3 centroid(const MatrixView& m) {
    Vec3 sum{0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < m.rows; ++k) {
        const Vec3 p = row(m, k);
        for (int i = 0; i < 3; ++i) sum[i] += p[i];
    }
    const double n = static_cast<double>(m.rows);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

std::vector<Vec3> centred(const MatrixView& m) {
    const Vec3 centre = centroid(m);
    std::vector<Vec3> points(m.rows);
    for (std::size_t k = 0; k < m.rows; ++k) points[k] = row(m, k) - centre;
    return points;
}

// H[i][j] = sum over k of a[k][i] * b[k][j]: rows belong to a, columns to b.
Mat3 covariance(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    Mat3 h{};
    for (std::size_t k = 0; k < a.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) h[i][j] += a[k][i] * b[k][j];
        }
    }
    return h;
}

void require_n_by_3(const MatrixView& m, const char* fault) {
    if (m.columns != 3 || m.values.size() != 3 * m.rows) CORVALITH_FAULT(fault);
}

// Row-major N x 3 copy of the first three values of each point; nothing when a point is short.
std::optional<std::vector<double>> matrix_values(const std::vector<std::vector<double>>& points) {
    std::vector<double> values;
    values.reserve(3 * points.size());
    for (const std::vector<double>& point : points) {
        if (point.size() < 3) return std::nullopt;
        values.insert(values.end(), point.begin(), point.begin() + 3);
    }
    return values;
}

}  // namespace

Result<double> kabsch_rmsd(MatrixView a, MatrixView b) {
    require_n_by_3(a, "kabsch_rmsd: a must be (N, 3)");
    require_n_by_3(b, "kabsch_rmsd: b must be (N, 3)");
    if (a.rows != b.rows) {
        return invalid_input("kabsch_rmsd: shape mismatch (" + shape_text(a) + " vs " + shape_text(b) + ")");
    }
    if (a.rows == 0) return invalid_input("kabsch_rmsd: empty input");

    const std::vector<Vec3> a_centred = centred(a);
    const std::vector<Vec3> b_centred = centred(b);
    const std::optional<Svd3> svd = svd3(covariance(a_centred, b_centred));
    if (!svd) return invalid_input("kabsch_rmsd: SVD did not produce U");

    // A negative determinant means the best orthogonal fit is a mirror image; flipping the
    // direction of the smallest singular value gives the best proper rotation instead.
    const double det = determinant(product_with_transpose(svd->u, {1.0, 1.0, 1.0}, svd->v));
    const double d = det < 0.0 ? -1.0 : 1.0;
    const Mat3 rotation = product_with_transpose(svd->u, {1.0, 1.0, d}, svd->v);

    double sum = 0.0;
    for (std::size_t k = 0; k < a_centred.size(); ++k) {
        const Vec3 r = a_centred[k] - multiply(rotation, b_centred[k]);
        sum += r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    }
    return std::sqrt(sum / static_cast<double>(a_centred.size()));
}

Result<double> kabsch_rmsd_points(const std::vector<std::vector<double>>& a,
                                  const std::vector<std::vector<double>>& b) {
    const std::optional<std::vector<double>> a_values = matrix_values(a);
    const std::optional<std::vector<double>> b_values = matrix_values(b);
    return kabsch_rmsd_point_lists(PointList{a_values ? *a_values : std::span<const double>(), a.size(), !a_values},
                              PointList{b_values ? *b_values : std::span<const double>(), b.size(), !b_values});
}

Result<double> kabsch_rmsd_point_lists(const PointList& a, const PointList& b) {
    if (a.count == 0 || b.count == 0) return 0.0;
    if (a.count != b.count) return invalid_input("a and b must have same length");
    if (a.short_point || b.short_point) return invalid_input("each row must have 3 elements");
    return kabsch_rmsd(MatrixView{a.values, a.count, 3}, MatrixView{b.values, b.count, 3});
}

}  // namespace corvalith::protein
