// One entry and one property sampled at many points with one scale. What does not depend on the
// point (the phase model's choice, the prepared phase fractions, each phase's value, or the
// point-free value) is worked out once; every result equals sample_entry's at the same point and
// scale, failures included.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"
#include "core/sample/phase_model.hpp"
#include "core/sample/point.hpp"

namespace corvalith::sample {

class PreparedSampler {
public:
    PreparedSampler(const json::Value& entry, std::string_view property, std::optional<double> scale_m);

    Result<double> at(const Point& point) const;

    // The failure that every point gives, if there is one (a property the entry does not have in
    // any phase, say); nothing when some point can be sampled.
    std::optional<Failure> failure_everywhere() const;

    // The cell phases whose pick gives at()'s result, when the result depends on the point;
    // callers that visit many cells in order can hash them faster than at() does one by one.
    const CellPhases* cell_phases() const { return std::get_if<CellPhases>(&plan_); }

private:
    // Everything but cell phases gives one result wherever the point is.
    struct PointFree {
        Result<double> value;
    };

    static std::variant<CellPhases, PointFree> prepare(const json::Value& entry, std::string_view property,
                                                       std::optional<double> scale_m);

    std::variant<CellPhases, PointFree> plan_;
};

}  // namespace corvalith::sample
