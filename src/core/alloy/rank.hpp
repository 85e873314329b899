// Ranking kept candidates by score, highest first, keeping generation order among equals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvalith::alloy {

struct ScoredCandidate {
    std::uint64_t number;  // position in generation order
    double score;
};

// The first min(top_k, size) candidates of a stable sort by descending score, where a pair whose
// comparison is unordered (a NaN score) counts as equal. `kept` comes in generation order.
std::vector<ScoredCandidate> best_by_score(std::vector<ScoredCandidate> kept, std::size_t top_k);

}  // namespace corvalith::alloy
