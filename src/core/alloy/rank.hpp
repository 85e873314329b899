// Ranking kept candidates by score, highest first, keeping generation order among equals.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace corvalith::alloy {

// Indices into `scores`, best first. Stable; a pair whose comparison is unordered (a NaN score)
// counts as equal. A merge sort is used because it stays well defined for NaN, where a
// comparison-sort's ordering requirement would not hold.
std::vector<std::size_t> rank_by_score(std::span<const double> scores);

}  // namespace corvalith::alloy
