// The prepared sampler: the decisions of sample_entry taken once for a fixed entry and scale.
#include "core/sample/prepared.hpp"

#include <algorithm>

#include "core/sample/cell_hash.hpp"

namespace corvalith::sample {

std::variant<CellPhases, PreparedSampler::PointFree> PreparedSampler::prepare(
    const json::Value& entry, std::string_view property, std::optional<double> scale_m) {
    const PhaseModel* model = find_phase_model(entry);
    // phases stays empty when there is no model, or when the model's result ignores the point at
    // this scale.
    std::optional<Result<CellPhases>> phases = model ? model->cell_phases(entry, property, scale_m) : std::nullopt;
    // In the point-free case, sample_entry at the origin stands for every point, because the
    // result does not depend on where it is taken.
    if (!phases) return PointFree{sample_entry(entry, property, Point{0.0, 0.0, 0.0}, scale_m)};
    // A failure from cell_phases is one that every point would give, so it is kept as the
    // point-free result.
    if (!*phases) return PointFree{std::move(*phases).failure()};
    return std::move(**phases);
}

PreparedSampler::PreparedSampler(const json::Value& entry, std::string_view property, std::optional<double> scale_m)
    : plan_(prepare(entry, property, scale_m)) {}

Result<double> PreparedSampler::at(const Point& point) const {
    if (const PointFree* point_free = std::get_if<PointFree>(&plan_)) return point_free->value;
    const CellPhases& phases = std::get<CellPhases>(plan_);
    const double cell = phases.cell;
    // This uses the same cell indices and hash as phase_at, and values follow the order of
    // fractions.names, so the pick yields the value sample_entry would give.
    const std::uint64_t hash =
        cell_hash(cell_index(point[0], cell), cell_index(point[1], cell), cell_index(point[2], cell));
    return phases.values[phases.fractions.pick(hash)];
}

std::optional<Failure> PreparedSampler::failure_everywhere() const {
    if (const PointFree* point_free = std::get_if<PointFree>(&plan_)) {
        if (point_free->value) return std::nullopt;
        return point_free->value.failure();
    }
    const std::vector<Result<double>>& values = std::get<CellPhases>(plan_).values;
    const bool any = std::any_of(values.begin(), values.end(), [](const Result<double>& value) { return value.ok(); });
    // If any phase samples, some point succeeds. Otherwise the first phase's failure, in name
    // order, stands for all of them.
    if (any || values.empty()) return std::nullopt;
    return values.front().failure();
}

}  // namespace corvalith::sample
