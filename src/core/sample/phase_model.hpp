// Phase models: how a multi-phase entry is sampled, chosen by the entry's "phase_model" string.
// PHASE_MODELS is the process-wide table of them; it holds only the built-in "voronoi".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"
#include "core/sample/point.hpp"
#include "core/sample/voronoi.hpp"

namespace corvalith::sample {

// One property of one entry at one scale, for phases that lie on hashed cubic cells: the cell
// side, the prepared fractions and each phase's value (in the order of fractions.names), so that
// the phase at a point is one hash and one pick.
struct CellPhases {
    double cell;
    PhaseFractions fractions;
    std::vector<Result<double>> values;
};

class PhaseModel {
public:
    virtual ~PhaseModel() = default;
    virtual Result<double> sample(const json::Value& entry, std::string_view property, std::optional<Point> at,
                                  std::optional<double> scale_m) const = 0;

    // For callers that sample many points at one scale: the cell phases that give sample()'s
    // result at every point, a failure that sample() gives at every point, or nothing when the
    // result does not depend on the point at this scale.
    virtual std::optional<Result<CellPhases>> cell_phases(const json::Value& entry, std::string_view property,
                                                          std::optional<double> scale_m) const = 0;
};

// Phases scattered over hashed cubic cells in proportion to their volume fractions. At scales of
// a centimetre and above (or without a point) it gives the volume-weighted mean instead.
class VoronoiModel final : public PhaseModel {
public:
    // The "phase_model" text that selects it.
    static constexpr std::string_view NAME = "voronoi";
    // Scales at or above this see the mixture, not single phases (metres).
    static constexpr double MEAN_SCALE_M = 0.01;
    // Cell side used when the scale is absent or not a positive finite number (metres).
    static constexpr double DEFAULT_CELL_M = 0.001;

    Result<double> sample(const json::Value& entry, std::string_view property, std::optional<Point> at,
                          std::optional<double> scale_m) const override;
    std::optional<Result<CellPhases>> cell_phases(const json::Value& entry, std::string_view property,
                                                  std::optional<double> scale_m) const override;

    // The cell side for single phases at a point seen at this scale, or nothing when the scale
    // sees the mixture (the volume-weighted mean).
    static std::optional<double> single_phase_cell(std::optional<double> scale_m);
};

// Model name (exact bytes) -> model. Only read once built.
using PhaseModelTable = std::map<std::string, std::shared_ptr<const PhaseModel>, std::less<>>;

// The table, built with its built-in model on the first call of the process (thread-safe).
const PhaseModelTable& PHASE_MODELS();

// The model the entry's "phase_model" names in the table, or nullptr for the homogeneous rule.
const PhaseModel* find_phase_model(const json::Value& entry);

}  // namespace corvalith::sample
