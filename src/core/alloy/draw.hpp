// One candidate's random draws: how many alloying elements, which pool positions, their shares
// (capped so that they sum to at most one half) and the base share left over.
#pragma once

#include <array>
#include <cstddef>

#include "core/alloy/random.hpp"

namespace corvalith::alloy {

constexpr std::size_t MAX_ALLOYING = 4;

struct CandidateDraw {
    std::size_t count = 0;
    std::array<std::size_t, MAX_ALLOYING> positions{};  // distinct pool positions, in drawn order
    std::array<double, MAX_ALLOYING> shares{};          // after the cap, in drawn order
    double base_share = 1.0;
};

// Consumes exactly the draws of one candidate; pool_size >= 1.
CandidateDraw draw_candidate(Generator& generator, std::size_t pool_size);

}  // namespace corvalith::alloy
