// The Voronoi phase model's operations: which phase lies at a point (hashed cubic cells weighted
// by volume fraction), one phase's property, and the volume-weighted mean over the phases.
// Their failures are of class not found, like every sampling failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"
#include "core/sample/cell_hash.hpp"
#include "core/sample/point.hpp"

namespace corvalith::sample {

// An entry's numeric "phase_volume_fractions", prepared once for any number of phase choices.
struct PhaseFractions {
    std::vector<std::string> names;  // the members holding numbers, ascending byte-wise
    std::vector<double> cumulative;  // running sums of their fractions, starting from +0.0
    double total = 0.0;              // their sum, starting from -0.0; always > 0

    // Position in `names` of the phase a cell with this hash gets: the first whose running sum
    // reaches total * u, or the last when none does (only possible for a non-finite total).
    // Inline: the phase map calls it once per cell.
    std::size_t pick(std::uint64_t cell_hash) const {
        const double target = total * hash_unit(cell_hash);
        for (std::size_t phase = 0; phase < cumulative.size(); ++phase) {
            if (cumulative[phase] >= target) return phase;
        }
        return cumulative.size() - 1;
    }
};

// Fails with the "voronoi sample: ..." texts for a missing, empty, non-numeric or non-positive
// set of fractions.
Result<PhaseFractions> prepare_phase_fractions(const json::Value& entry);

// The phase at `point` for cubic cells of side `cell` (used as given, whatever its value).
Result<std::string> phase_at(const json::Value& entry, const Point& point, double cell);

// The number entry["phase_properties"][phase][property].
Result<double> phase_property(const json::Value& entry, std::string_view phase, std::string_view property);

// Mean of the phases' values weighted by their positive fractions; the entry's top-level value
// when no phase has a positive numeric fraction.
Result<double> effective_property(const json::Value& entry, std::string_view property);

}  // namespace corvalith::sample
