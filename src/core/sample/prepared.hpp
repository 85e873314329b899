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
