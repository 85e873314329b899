// The Voronoi model's sampling rule and the once-per-process phase-model table.
#include "core/sample/phase_model.hpp"

#include <cmath>

namespace corvalith::sample {

Result<double> VoronoiModel::sample(const json::Value& entry, std::string_view property, std::optional<Point> at,
                                    std::optional<double> scale_m) const {
    const std::optional<double> cell = single_phase_cell(scale_m);
    if (!at || !cell) return effective_property(entry, property);
    Result<std::string> phase = phase_at(entry, *at, *cell);
    if (!phase) return std::move(phase).failure();
    return phase_property(entry, *phase, property);
}

std::optional<Result<CellPhases>> VoronoiModel::cell_phases(const json::Value& entry, std::string_view property,
                                                           std::optional<double> scale_m) const {
    const std::optional<double> cell = single_phase_cell(scale_m);
    if (!cell) return std::nullopt;  // the mixture, wherever the point is
    Result<PhaseFractions> fractions = prepare_phase_fractions(entry);
    if (!fractions) return Result<CellPhases>(std::move(fractions).failure());  // every phase choice fails alike
    std::vector<Result<double>> values;
    values.reserve(fractions->names.size());
    for (const std::string& phase : fractions->names) values.push_back(phase_property(entry, phase, property));
    return Result<CellPhases>(CellPhases{*cell, std::move(*fractions), std::move(values)});
}

std::optional<double> VoronoiModel::single_phase_cell(std::optional<double> scale_m) {
    if (scale_m && std::isfinite(*scale_m) && *scale_m >= MEAN_SCALE_M) return std::nullopt;
    return scale_m && std::isfinite(*scale_m) && *scale_m > 0 ? *scale_m : DEFAULT_CELL_M;
}

const PhaseModelTable& PHASE_MODELS() {
    // A function-local static is initialised exactly once even when threads race to it; the
    // table is only read afterwards, so readers need no lock.
    static const PhaseModelTable table = [] {
        PhaseModelTable models;
        models.emplace(VoronoiModel::NAME, std::make_shared<const VoronoiModel>());
        return models;
    }();
    return table;
}

const PhaseModel* find_phase_model(const json::Value& entry) {
    const PhaseModelTable& models = PHASE_MODELS();
    // Unregistered names, "homogeneous" among them, mean the homogeneous rule.
    const auto model = models.find(phase_model_name(entry));
    return model == models.end() ? nullptr : model->second.get();
}

}  // namespace corvalith::sample
