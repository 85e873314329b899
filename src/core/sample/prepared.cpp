// The prepared sampler: the decisions of sample_entry taken once for a fixed entry and scale.
#include "core/sample/prepared.hpp"

#include <algorithm>

#include "core/sample/cell_hash.hpp"
#include "core/sample/phase_model.hpp"

namespace corvalith::sample {

std::variant<PreparedSampler::PerPhase, PreparedSampler::PointFree> PreparedSampler::prepare(
    const json::Value& entry, std::string_view property, std::optional<double> scale_m) {
    const std::optional<double> cell = VoronoiModel::single_phase_cell(scale_m);
    if (!cell || phase_model_name(entry) != VoronoiModel::NAME) {
        // Homogeneous entries and the Voronoi mixture do not look at the point.
        return PointFree{sample_entry(entry, property, Point{0.0, 0.0, 0.0}, scale_m)};
    }
    Result<PhaseFractions> fractions = prepare_phase_fractions(entry);
    if (!fractions) return PointFree{std::move(fractions).failure()};  // every phase choice fails alike
    std::vector<Result<double>> values;
    values.reserve(fractions->names.size());
    for (const std::string& phase : fractions->names) values.push_back(phase_property(entry, phase, property));
    return PerPhase{*cell, std::move(*fractions), std::move(values)};
}

PreparedSampler::PreparedSampler(const json::Value& entry, std::string_view property, std::optional<double> scale_m)
    : plan_(prepare(entry, property, scale_m)) {}

Result<double> PreparedSampler::at(const Point& point) const {
    if (const PointFree* point_free = std::get_if<PointFree>(&plan_)) return point_free->value;
    const PerPhase& per_phase = std::get<PerPhase>(plan_);
    const double cell = per_phase.cell;
    const std::uint64_t hash =
        cell_hash(cell_index(point[0], cell), cell_index(point[1], cell), cell_index(point[2], cell));
    return per_phase.values[per_phase.fractions.pick(hash)];
}

std::optional<Failure> PreparedSampler::failure_everywhere() const {
    if (const PointFree* point_free = std::get_if<PointFree>(&plan_)) {
        if (point_free->value) return std::nullopt;
        return point_free->value.failure();
    }
    const std::vector<Result<double>>& values = std::get<PerPhase>(plan_).values;
    const bool any = std::any_of(values.begin(), values.end(), [](const Result<double>& value) { return value.ok(); });
    if (any || values.empty()) return std::nullopt;
    return values.front().failure();
}

}  // namespace corvalith::sample
