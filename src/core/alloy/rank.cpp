// Bottom-up stable merge sort of candidate indices by descending score.
#include "core/alloy/rank.hpp"

#include <algorithm>
#include <numeric>

namespace corvalith::alloy {

std::vector<std::size_t> rank_by_score(std::span<const double> scores) {
    const std::size_t count = scores.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::size_t> merged(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(middle + width, count);
            std::size_t left = low, right = middle, out = low;
            // The right run goes first only when strictly better, which keeps the sort stable.
            while (left < middle && right < high) {
                merged[out++] = scores[order[right]] > scores[order[left]] ? order[right++] : order[left++];
            }
            while (left < middle) merged[out++] = order[left++];
            while (right < high) merged[out++] = order[right++];
        }
        order.swap(merged);
    }
    return order;
}

}  // namespace corvalith::alloy
