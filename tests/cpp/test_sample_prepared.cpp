// The prepared sampler against sample_entry: the same value or the same failure at every point,
// for every kind of entry and scale.
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "core/sample/point.hpp"
#include "core/sample/prepared.hpp"
#include "test_sample_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

void expect_same(const Result<double>& expected, const Result<double>& actual) {
    ASSERT_EQ(expected.ok(), actual.ok());
    if (expected.ok()) {
        EXPECT_EQ(*expected, *actual);
    } else {
        EXPECT_EQ(expected.failure().message, actual.failure().message);
    }
}

TEST(SamplePreparedSampler, AgreesWithSampleEntryEverywhere) {
    const json::Value entries[] = {
        testing::one_to_three_entry(),
        // Phase c has no density: its cells fail with phase_property's message.
        testing::voronoi_entry(object({{"a", 1}, {"b", 3}, {"c", 2}, {"d", "x"}}),
                               object({{"a", object({{"density", 2.0}})}, {"b", object({{"density", 6.0}})}})),
        testing::voronoi_entry(object({}), object({})),                       // fractions that cannot choose
        testing::voronoi_entry(object({{"a", "x"}}), object({})),             // no numeric fraction
        object({{"density", 7.8}}),                                           // homogeneous
        object({{"phase_model", "other"}, {"density", 1.5}}),                 // unregistered model
        object({{"name", "no density"}}),
        json::Value(json::Array{}),
    };
    const std::optional<double> scales[] = {std::nullopt, 0.0007, 0.002, 0.0099, 0.01, 0.5, 0.0, -1.0, NaN, INF, -INF};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-0.02, 0.02);
    for (const json::Value& entry : entries) {
        for (const std::optional<double> scale : scales) {
            const PreparedSampler sampler(entry, "density", scale);
            for (int i = 0; i < 200; ++i) {
                const Point point{coordinate(random), coordinate(random), coordinate(random)};
                expect_same(sample_entry(entry, "density", point, scale), sampler.at(point));
            }
        }
    }
}

}  // namespace
}  // namespace corvalith::sample
