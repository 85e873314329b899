// Drawing one candidate: count, distinct pool positions without replacement, shares, cap.
#include "core/alloy/draw.hpp"

#include <algorithm>

namespace corvalith::alloy {
namespace {

constexpr double ALLOYING_CAP = 0.5;

// Drawing index i from the pool with the earlier picks removed is the same as skipping over
// the picked positions, so no per-candidate copy of the (possibly long) pool is needed.
std::size_t position_among_remaining(std::size_t index, const std::array<std::size_t, MAX_ALLOYING>& picked,
                                     std::size_t picked_count) {
    std::array<std::size_t, MAX_ALLOYING> sorted = picked;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(picked_count));
    for (std::size_t i = 0; i < picked_count; ++i) {
        if (sorted[i] <= index) ++index;
    }
    return index;
}

double sum_in_order(const std::array<double, MAX_ALLOYING>& shares, std::size_t count) {
    double total = -0.0;
    for (std::size_t i = 0; i < count; ++i) total += shares[i];
    return total;
}

}  // namespace

CandidateDraw draw_candidate(Generator& generator, std::size_t pool_size) {
    CandidateDraw draw;
    const std::size_t most = std::min(pool_size, MAX_ALLOYING);
    draw.count = static_cast<std::size_t>(generator.uniform_index(most + 1));
    for (std::size_t i = 0; i < draw.count; ++i) {
        const auto index = static_cast<std::size_t>(generator.uniform_index(pool_size - i));
        draw.positions[i] = position_among_remaining(index, draw.positions, i);
    }
    for (std::size_t i = 0; i < draw.count; ++i) draw.shares[i] = generator.uniform_share();

    double total = sum_in_order(draw.shares, draw.count);
    if (total > ALLOYING_CAP) {
        const double factor = ALLOYING_CAP / total;
        for (std::size_t i = 0; i < draw.count; ++i) draw.shares[i] *= factor;
        total = sum_in_order(draw.shares, draw.count);
    }
    const double left = 1.0 - total;
    draw.base_share = left > 0.0 ? left : 0.0;  // also 0 for a NaN difference
    return draw;
}

}  // namespace corvalith::alloy
