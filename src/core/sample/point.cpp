// The point sampler: picks the entry's phase model, or the homogeneous rule when it has none.
#include "core/sample/point.hpp"

#include <string>

#include "core/sample/lookup.hpp"
#include "core/sample/phase_model.hpp"

namespace corvalith::sample {

std::string_view phase_model_name(const json::Value& entry) {
    const json::Object* members = entry.object_if();
    // A non-object entry, a missing member and a non-string member all give "homogeneous". The
    // returned view points into the entry, so the entry must outlive it.
    const json::Value* model = members == nullptr ? nullptr : members->find("phase_model");
    const std::string* name = model == nullptr ? nullptr : model->string_if();
    return name == nullptr ? std::string_view("homogeneous") : std::string_view(*name);
}

Result<double> top_level_property(const json::Value& entry, std::string_view property) {
    const json::Object* members = entry.object_if();
    const json::Value* value = members == nullptr ? nullptr : members->find(property);
    // A missing member and a non-numeric one give the same not-found failure.
    if (value != nullptr) {
        if (const std::optional<double> number = value->as_double()) return *number;
    }
    return not_found("sample: property '" + std::string(property) + "' missing or non-numeric");
}

Result<double> sample_entry(const json::Value& entry, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m) {
    // The table matches exact bytes, so a phase_model of "Voronoi" finds no model and the entry
    // falls to the top-level rule.
    if (const PhaseModel* model = find_phase_model(entry)) return model->sample(entry, property, at, scale_m);
    return top_level_property(entry, property);
}

Result<double> sample_point(std::string_view name, std::string_view property, std::optional<Point> at,
                            std::optional<double> scale_m) {
    // Only a lookup failure stops here, and it is moved out unchanged.
    Result<json::Value> entry = lookup_entry(name);
    if (!entry) return std::move(entry).failure();
    return sample_entry(*entry, property, at, scale_m);
}

}  // namespace corvalith::sample
