// The Voronoi phase model's phase choice, per-phase properties and volume-weighted mean.
#include "core/sample/voronoi.hpp"

#include "core/sample/cell_hash.hpp"

namespace corvalith::sample {
namespace {

// The result is null alike when the entry is not an object, lacks "phase_volume_fractions", or
// holds a non-object there.
const json::Object* fractions_object(const json::Value& entry) {
    const json::Object* members = entry.object_if();
    if (members == nullptr) return nullptr;
    const json::Value* fractions = members->find("phase_volume_fractions");
    return fractions == nullptr ? nullptr : fractions->object_if();
}

}  // namespace

Result<PhaseFractions> prepare_phase_fractions(const json::Value& entry) {
    const json::Object* fractions = fractions_object(entry);
    if (fractions == nullptr) return not_found("voronoi sample: entry missing 'phase_volume_fractions' object");
    if (fractions->empty()) return not_found("voronoi sample: phase_volume_fractions is empty");

    // Object members are already in ascending byte-wise order with unique names, which is the
    // order the phases must be walked in, so no sort is needed.
    PhaseFractions prepared;
    // total starts at negative zero, the identity of floating-point addition, so it equals the
    // plain sum of the fractions.
    double total = -0.0;
    double running = +0.0;
    for (const json::Member& member : *fractions) {
        const std::optional<double> fraction = member.value.as_double();
        // Non-numeric members are skipped. Zero and negative fractions are kept here, unlike in
        // effective_property.
        if (!fraction) continue;
        total += *fraction;
        running += *fraction;
        prepared.names.push_back(member.key);
        // cumulative holds the running sum after each phase. For example, fractions {a: 0.25, b:
        // 0.75} give names [a, b], cumulative [0.25, 1.0] and total 1.0.
        prepared.cumulative.push_back(running);
    }
    if (prepared.names.empty()) return not_found("voronoi sample: no numeric phase fractions");
    // The negated test also rejects a NaN total.
    if (!(total > 0)) return not_found("voronoi sample: total phase volume must be > 0");
    prepared.total = total;
    return prepared;
}

Result<std::string> phase_at(const json::Value& entry, const Point& point, double cell) {
    // The fractions are prepared again on every call, whereas PreparedSampler keeps them once for
    // many points.
    Result<PhaseFractions> fractions = prepare_phase_fractions(entry);
    if (!fractions) return std::move(fractions).failure();
    const std::uint64_t hash =
        cell_hash(cell_index(point[0], cell), cell_index(point[1], cell), cell_index(point[2], cell));
    // The name is moved out of the temporary fractions.
    return std::move(fractions->names[fractions->pick(hash)]);
}

// The lookup has three levels, each with its own not-found message: "phase_properties" must be an
// object, the phase's member in it must be an object, and the property there must be numeric.
Result<double> phase_property(const json::Value& entry, std::string_view phase, std::string_view property) {
    const json::Object* members = entry.object_if();
    const json::Value* table = members == nullptr ? nullptr : members->find("phase_properties");
    const json::Object* phases = table == nullptr ? nullptr : table->object_if();
    if (phases == nullptr) return not_found("voronoi sample: entry missing 'phase_properties' object");

    const json::Value* phase_value = phases->find(phase);
    const json::Object* values = phase_value == nullptr ? nullptr : phase_value->object_if();
    if (values == nullptr) return not_found("voronoi sample: no properties for phase '" + std::string(phase) + "'");

    const json::Value* value = values->find(property);
    const std::optional<double> number = value == nullptr ? std::nullopt : value->as_double();
    if (!number) {
        return not_found("voronoi sample: phase '" + std::string(phase) + "' missing numeric '" +
                         std::string(property) + "'");
    }
    return *number;
}

Result<double> effective_property(const json::Value& entry, std::string_view property) {
    if (const json::Object* fractions = fractions_object(entry)) {
        double sum = 0.0;
        double weight = 0.0;
        for (const json::Member& member : *fractions) {
            const std::optional<double> fraction = member.value.as_double();
            // Only positive numeric fractions count, and their sum is the divisor, so the
            // fractions need not add up to 1.
            if (!fraction || !(*fraction > 0)) continue;
            Result<double> value = phase_property(entry, member.key, property);
            // The first weighted phase that lacks the property ends the mean with its failure,
            // even when other phases have the property.
            if (!value) return value;
            weight += *fraction;
            sum += *fraction * *value;
        }
        // For example, a at 0.25 with value 10 and b at 0.75 with value 2 give (2.5 + 1.5) / 1.0 =
        // 4. With no positive fraction, or no fractions object, the top-level member is used
        // instead.
        if (weight > 0) return sum / weight;
    }
    return top_level_property(entry, property);
}

}  // namespace corvalith::sample
