// The point sampler that bakes a registry entry: the entry is fetched once per bake, on the
// first sample, and every cell is sampled on that copy.
#pragma once

#include <string>

#include "core/fourier/bake.hpp"

namespace corvalith::fourier {

// Every sample fails when no entry has that exact name, so such a bake is all zeros.
PointSampler entry_sampler(std::string entry_name, std::string property);

}  // namespace corvalith::fourier
