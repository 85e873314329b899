// Cell indices of the Voronoi phase model.
#include "core/sample/cell_hash.hpp"

#include <cmath>
#include <limits>

namespace corvalith::sample {

std::int64_t cell_index(double coordinate, double cell) {
    const double index = std::floor(coordinate / cell);
    // Converting an out-of-range double to an integer is undefined, so saturate first. 2^63 is
    // exact as a double; -2^63 itself is in range.
    constexpr double two_pow_63 = 9223372036854775808.0;
    if (std::isnan(index)) return 0;
    if (index >= two_pow_63) return std::numeric_limits<std::int64_t>::max();
    if (index < -two_pow_63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(index);
}

}  // namespace corvalith::sample
