// The Voronoi model: phase choice, per-phase properties, the weighted mean, the scale rule and
// every failure text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/sample/phase_model.hpp"
#include "core/sample/voronoi.hpp"
#include "test_sample_support.hpp"
#include "test_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

// Used as two of the unusable scales that fall back to millimetre cells.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Each coordinate sits halfway into the first cell of side 0.001, the cell side that most calls
// below pass.
const Point ORIGIN_CELL{0.0005, 0.0005, 0.0005};

template <class T>
std::string failure_text(const Result<T>& result) {
    // On success this returns a placeholder rather than reading failure(), so an unexpected
    // success shows up as a mismatch against the expected message.
    return result.ok() ? "<no failure>" : result.failure().message;
}

// Pairs an entry with the exact failure text it must produce.
struct EntryCase {
    json::Value entry;
    std::string message;
};

TEST(SamplePhaseAt, FailsForUnusableFractions) {
    // The last two rows cover sums that are not positive. In one, -1 + 1 = 0 fails even though "b"
    // is positive. In the other, 0 and -0.0 also total zero.
    const EntryCase cases[] = {
        {json::Array{1, 2}, "voronoi sample: entry missing 'phase_volume_fractions' object"},
        {object({}), "voronoi sample: entry missing 'phase_volume_fractions' object"},
        {object({{"phase_volume_fractions", 1}}), "voronoi sample: entry missing 'phase_volume_fractions' object"},
        {object({{"phase_volume_fractions", object({})}}), "voronoi sample: phase_volume_fractions is empty"},
        {object({{"phase_volume_fractions", object({{"a", "1"}, {"b", nullptr}})}}),
         "voronoi sample: no numeric phase fractions"},
        {object({{"phase_volume_fractions", object({{"a", -1}, {"b", 1}})}}),
         "voronoi sample: total phase volume must be > 0"},
        {object({{"phase_volume_fractions", object({{"a", 0}, {"b", -0.0}})}}),
         "voronoi sample: total phase volume must be > 0"},
    };
    for (const EntryCase& c : cases) {
        // Every one of these failures must be of class NotFound, not only match its text.
        EXPECT_FAILURE(phase_at(c.entry, ORIGIN_CELL, 0.001), NotFound, c.message);
    }
}

TEST(SamplePhaseAt, SkipsNonNumericFractions) {
    const json::Value entry = object({{"phase_volume_fractions", object({{"a", "9"}, {"b", 1}})}});
    // The x values run from -0.0105 to 0.0098, so the points cover about twenty millimetre cells
    // on both sides of zero. The string "9" must be skipped in every one of them, leaving "b".
    for (int i = -15; i < 15; ++i) {
        const Result<std::string> phase = phase_at(entry, {i * 0.0007, 0, 0}, 0.001);
        ASSERT_TRUE(phase.ok());
        EXPECT_EQ(*phase, "b");
    }
}

TEST(SamplePhaseAt, PointsSharingCellFloorsShareThePhase) {
    const json::Value entry = object({{"phase_volume_fractions", object({{"a", 1}, {"b", 1}, {"c", 1}})}});
    // With side 0.25, corner + 0.01 and corner + 0.24 floor to the same cell. For cell -3, the
    // points -0.74 and -0.51 both floor to -3. The y and z values stay inside cell 0.
    for (int cell = -20; cell < 20; ++cell) {
        const double corner = cell * 0.25;
        const Result<std::string> low = phase_at(entry, {corner + 0.01, 0.1, 0.2}, 0.25);
        const Result<std::string> high = phase_at(entry, {corner + 0.24, 0.01, 0.24}, 0.25);
        ASSERT_TRUE(low.ok() && high.ok());
        EXPECT_EQ(*low, *high) << "cell " << cell;
    }
}

TEST(SamplePhaseAt, ZeroFractionPhaseIsNeverChosenAwayFromHashZero) {
    const json::Value entry = object({{"phase_volume_fractions", object({{"a", 0}, {"b", 1}})}});
    // The 500 points fall in different cells, and "b" must come back for each of them.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(*phase_at(entry, {i * 0.001, -i * 0.003, 0.5}, 0.001), "b");
}

TEST(SamplePhaseProperty, FailsWithThePhaseAndPropertyNamed) {
    // "a" holds a string where a number is needed, and "b" is a number rather than an object. This
    // gives the two ways a phase's entry can be unusable.
    const json::Value phases = object({{"a", object({{"density", 2.0}, {"text", "7"}})}, {"b", 3}});
    const EntryCase cases[] = {
        {json::Array{}, "voronoi sample: entry missing 'phase_properties' object"},
        {object({}), "voronoi sample: entry missing 'phase_properties' object"},
        {object({{"phase_properties", json::Array{}}}), "voronoi sample: entry missing 'phase_properties' object"},
        {object({{"phase_properties", phases}}), "voronoi sample: no properties for phase 'c'"},
    };
    // Phase "c" is absent from `phases`, so the last row fails on the phase and not on the
    // property.
    for (const EntryCase& c : cases) EXPECT_EQ(failure_text(phase_property(c.entry, "c", "density")), c.message);

    const json::Value entry = object({{"phase_properties", phases}});
    // A phase whose value is not an object gets the same text as an absent phase.
    EXPECT_EQ(failure_text(phase_property(entry, "b", "density")), "voronoi sample: no properties for phase 'b'");
    EXPECT_EQ(failure_text(phase_property(entry, "a", "text")), "voronoi sample: phase 'a' missing numeric 'text'");
    EXPECT_EQ(failure_text(phase_property(entry, "a", "mass")), "voronoi sample: phase 'a' missing numeric 'mass'");
    EXPECT_EQ(*phase_property(entry, "a", "density"), 2.0);
}

TEST(SampleEffectiveProperty, WeighsPhasesByTheirFractions) {
    // 5.0 lies between 2.0 and 6.0, the single-phase values that the fixture's samples below
    // return. So this is a mix of both phases, not either one alone.
    EXPECT_EQ(*effective_property(testing::one_to_three_entry(), "density"), 5.0);
}

TEST(SampleEffectiveProperty, IgnoresZeroAndNegativeFractionsWithoutTheirProperties) {
    // Only "b" has a positive numeric fraction. "a", "c" and "d" need no properties, so the result
    // is b's 4.5 alone.
    const json::Value entry = testing::voronoi_entry(object({{"a", 0}, {"b", 1}, {"c", -2}, {"d", "x"}}),
                                                     object({{"b", object({{"density", 4.5}})}}));
    EXPECT_EQ(*effective_property(entry, "density"), 4.5);
}

TEST(SampleEffectiveProperty, FallsBackToTheTopLevelMember) {
    const json::Value strings = object({{"density", 8}, {"phase_volume_fractions", object({{"a", "1"}})}});
    const json::Value empty = object({{"density", 8}, {"phase_volume_fractions", object({})}});
    const json::Value not_an_object = object({{"density", 8}, {"phase_volume_fractions", 1}});
    // In each case the fractions give no usable phase: only strings, nothing, or not an object.
    // The top-level "density" is used instead.
    for (const json::Value& entry : {strings, empty, not_an_object}) {
        EXPECT_EQ(*effective_property(entry, "density"), 8.0);
    }
    EXPECT_EQ(failure_text(effective_property(strings, "mass")), "sample: property 'mass' missing or non-numeric");
    // An entry that is not an object at all gets the same top-level failure.
    EXPECT_EQ(failure_text(effective_property(json::Value(true), "mass")),
              "sample: property 'mass' missing or non-numeric");
}

TEST(SampleEffectiveProperty, PositivePhaseWithoutThePropertyFails) {
    // Both phases count, so b's missing density is a failure rather than being skipped.
    const json::Value entry = testing::voronoi_entry(object({{"a", 1}, {"b", 1}}),
                                                     object({{"a", object({{"density", 2.0}})}, {"b", object({})}}));
    EXPECT_EQ(failure_text(effective_property(entry, "density")),
              "voronoi sample: phase 'b' missing numeric 'density'");
}

class SampleVoronoiModel : public ::testing::Test {
protected:
    const json::Value entry = testing::one_to_three_entry();
    const VoronoiModel model{};

    // The value of the single phase at `at` for cells of side `cell`.
    double phase_value(const Point& at, double cell) const {
        // Picks the phase for the cell and then reads its density. This is the value a
        // single-phase sample must equal.
        return *phase_property(entry, *phase_at(entry, at, cell), "density");
    }
};

TEST_F(SampleVoronoiModel, WithoutAPointGivesTheMean) {
    EXPECT_EQ(*model.sample(entry, "density", std::nullopt, std::nullopt), 5.0);
    // Without a point, even a tiny scale gives the mean.
    EXPECT_EQ(*model.sample(entry, "density", std::nullopt, 1e-9), 5.0);
}

TEST_F(SampleVoronoiModel, ACentimetreAndAboveGivesTheMean) {
    // 0.01 is the inclusive threshold, and any larger finite scale also gives the mean.
    for (double scale : {0.01, 0.02, 1e300}) EXPECT_EQ(*model.sample(entry, "density", ORIGIN_CELL, scale), 5.0);
}

TEST_F(SampleVoronoiModel, JustBelowACentimetreGivesOnePhase) {
    // This is the largest double below 0.01, so it pins the threshold to one step.
    const double below = std::nextafter(0.01, 0.0);
    for (int i = 0; i < 50; ++i) {
        const Point at{i * 0.013, 0.004, -i * 0.007};
        const double value = *model.sample(entry, "density", at, below);
        EXPECT_TRUE(value == 2.0 || value == 6.0) << value;
        // The cell side used is the scale itself.
        EXPECT_EQ(value, phase_value(at, below));
    }
}

TEST_F(SampleVoronoiModel, UnusableScalesUseMillimetreCells) {
    // Each of these gives the same phase as an explicit 0.001 cell side.
    const std::optional<double> scales[] = {std::nullopt, 0.0, -0.0, -0.5, INF, -INF, NaN};
    for (int i = 0; i < 40; ++i) {
        const Point at{i * 0.0011, -0.0002 * i, 0.0031};
        for (const std::optional<double>& scale : scales) {
            EXPECT_EQ(*model.sample(entry, "density", at, scale), phase_value(at, 0.001));
        }
    }
}

TEST_F(SampleVoronoiModel, SubnormalScaleIsUsedAsTheCell) {
    // This is still positive and finite, so it is taken as the cell side rather than falling back.
    const double tiny = std::numeric_limits<double>::denorm_min() * 3;
    bool differs_from_millimetre_cells = false;
    for (int i = 0; i < 40; ++i) {
        // Coordinates this small spread the points across cells of side `tiny`.
        const Point at{i * 1e-321, 2e-320, -1e-320};
        EXPECT_EQ(*model.sample(entry, "density", at, tiny), phase_value(at, tiny));
        // The equality above would also pass if every point fell into one phase either way. This
        // flag requires at least one point where the two cell sides pick different phases.
        differs_from_millimetre_cells |= phase_value(at, tiny) != phase_value(at, 0.001);
    }
    EXPECT_TRUE(differs_from_millimetre_cells);
}

TEST_F(SampleVoronoiModel, PhaseChoiceFailuresComeThrough) {
    const json::Value broken = testing::voronoi_entry(object({{"a", -1}, {"b", 1}}), object({}));
    // A point with no scale still goes through phase choice, so its failure text comes out of
    // sample unchanged.
    EXPECT_EQ(failure_text(model.sample(broken, "density", ORIGIN_CELL, std::nullopt)),
              "voronoi sample: total phase volume must be > 0");
    const json::Value missing = testing::voronoi_entry(object({{"a", 1}}), object({}));
    // The phase is chosen fine here, but it has no properties.
    EXPECT_EQ(failure_text(model.sample(missing, "density", ORIGIN_CELL, std::nullopt)),
              "voronoi sample: no properties for phase 'a'");
}

}  // namespace
}  // namespace corvalith::sample
