// The nearest binary32 of a double, as every mesh format that stores float coordinates needs it.
#pragma once

#include <cmath>
#include <limits>

namespace corvalith::exporting {

// Nearest binary32, also for magnitudes beyond its range, where a plain conversion is undefined.
inline float nearest_binary32(double value) {
    constexpr double LARGEST = std::numeric_limits<float>::max();
    // Halfway between the largest binary32 and 2^128; the tie rounds to even, which is infinity.
    constexpr double HALFWAY_TO_INFINITY = LARGEST + 0x1p103;
    const double magnitude = std::fabs(value);
    const float sign = std::signbit(value) ? -1.0f : 1.0f;
    if (magnitude >= HALFWAY_TO_INFINITY) return sign * std::numeric_limits<float>::infinity();
    if (magnitude > LARGEST) return sign * std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

}  // namespace corvalith::exporting
