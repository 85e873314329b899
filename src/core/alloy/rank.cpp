// Selecting the best candidates. Without NaN scores, (score descending, generation ascending) is
// a strict total order and a partial sort selects exactly what the stable sort would put first.
// A NaN score makes "unordered counts as equal" intransitive, which a comparison sort may not be
// given, so those runs take a merge sort, whose result stays well defined.
#include "core/alloy/rank.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::alloy {
namespace {

void stable_merge_sort(std::vector<ScoredCandidate>& candidates) {
    const std::size_t count = candidates.size();
    std::vector<ScoredCandidate> merged(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(middle + width, count);
            std::size_t left = low, right = middle, out = low;
            // The right run goes first only when strictly better, which keeps the sort stable.
            while (left < middle && right < high) {
                merged[out++] = candidates[right].score > candidates[left].score ? candidates[right++]
                                                                                 : candidates[left++];
            }
            while (left < middle) merged[out++] = candidates[left++];
            while (right < high) merged[out++] = candidates[right++];
        }
        candidates.swap(merged);
    }
}

}  // namespace

std::vector<ScoredCandidate> best_by_score(std::vector<ScoredCandidate> kept, std::size_t top_k) {
    const std::size_t count = std::min(top_k, kept.size());
    const bool has_nan = std::any_of(kept.begin(), kept.end(), [](const auto& c) { return std::isnan(c.score); });
    if (has_nan) {
        stable_merge_sort(kept);
    } else {
        std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count), kept.end(),
                          [](const ScoredCandidate& a, const ScoredCandidate& b) {
                              return a.score > b.score || (a.score == b.score && a.number < b.number);
                          });
    }
    kept.resize(count);
    return kept;
}

}  // namespace corvalith::alloy
