// Root-mean-square deviation of two point sets after their best proper superposition (Kabsch):
// the matrix operation and the point-list layer in front of it that the Python function uses.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/common/result.hpp"

namespace corvalith::protein {

// A read-only row-major matrix: `values` holds rows * columns numbers.
struct MatrixView {
    std::span<const double> values;
    std::size_t rows;
    std::size_t columns;
};

// Both matrices must be N x 3 (anything else is a programming error and throws InternalFault).
// Fails (invalid input) with "kabsch_rmsd: shape mismatch ([Na, 3] vs [Nb, 3])",
// "kabsch_rmsd: empty input" or "kabsch_rmsd: SVD did not produce U".
Result<double> kabsch_rmsd(MatrixView a, MatrixView b);

// The point-list form: a list without points gives 0.0 (a first, then b), then the lengths must
// agree ("a and b must have same length") and every point must have at least three values
// ("each row must have 3 elements"; only the first three count). All failures are invalid input.
Result<double> kabsch_rmsd_points(const std::vector<std::vector<double>>& a,
                                  const std::vector<std::vector<double>>& b);

// A point list already laid out as N x 3 values: `values` holds the first three values of each
// point when every point has them; `short_point` says that one had fewer.
struct PointList {
    std::span<const double> values;
    std::size_t count = 0;
    bool short_point = false;
};

// kabsch_rmsd_points over lists in that layout, with the same checks in the same order.
Result<double> kabsch_rmsd_point_lists(const PointList& a, const PointList& b);

}  // namespace corvalith::protein
