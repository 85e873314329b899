// The point sampler: model selection, the homogeneous rule, the registry lookup and the
// phase-model table.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/sample/phase_model.hpp"
#include "core/sample/point.hpp"
#include "test_sample_support.hpp"
#include "test_support.hpp"

namespace corvalith::sample {
namespace {

using testing::object;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A success maps to a fixed marker, so comparing it with an expected message fails visibly instead
// of reading a failure that is not there.
std::string failure_text(const Result<double>& result) {
    return result.ok() ? "<no failure>" : result.failure().message;
}

// Every way of passing a point and a scale; the homogeneous rule ignores them all.
struct Where {
    std::optional<Point> at;
    std::optional<double> scale_m;
};
// Covers no point, points inside and outside the first cell, a large scale and a NaN scale with no
// point.
const Where EVERYWHERE[] = {
    {std::nullopt, std::nullopt}, {Point{0.0005, 0.0005, 0.0005}, std::nullopt}, {Point{1, 2, 3}, 0.001},
    {Point{-1, 0, 1}, 0.5},       {std::nullopt, NaN},
};

TEST(SamplePoint, HomogeneousEntriesGiveTheirTopLevelNumber) {
    // With phases that the homogeneous rule must not look at.
    const json::Value phases = object({{"a", 1}, {"b", 1}});
    // A missing model, "homogeneous", the capitalised "Voronoi", the number 3 and an unknown name
    // all give the top-level density, so only the exact lowercase model name selects the Voronoi
    // model.
    const json::Value cases[] = {
        object({{"density", 7.5}}),
        object({{"density", 7.5}, {"phase_model", "homogeneous"}, {"phase_volume_fractions", phases}}),
        object({{"density", 7.5}, {"phase_model", "Voronoi"}, {"phase_volume_fractions", phases}}),
        object({{"density", 7.5}, {"phase_model", 3}, {"phase_volume_fractions", phases}}),
        object({{"density", 7.5}, {"phase_model", "anything"}}),
    };
    for (const json::Value& entry : cases) {
        for (const Where& where : EVERYWHERE) EXPECT_EQ(*sample_entry(entry, "density", where.at, where.scale_m), 7.5);
    }
}

TEST(SamplePoint, IntegersAreReadAsDoubles) {
    const json::Value entry = object({{"big", std::uint64_t{18446744073709551615ULL}}, {"negative", -3}});
    // The largest 64-bit integer has no exact double; it rounds to 2^64.
    EXPECT_EQ(*sample_entry(entry, "big", std::nullopt, std::nullopt), 18446744073709551616.0);
    EXPECT_EQ(*sample_entry(entry, "negative", std::nullopt, std::nullopt), -3.0);
}

TEST(SamplePoint, NonNumericOrMissingPropertiesFail) {
    // A string value, a value nested under another key, null, an array entry and a bare number all
    // fail with one message.
    const json::Value cases[] = {
        object({{"density", "7"}}),
        object({{"Properties", object({{"density", 7}})}}),
        object({{"density", nullptr}}),
        json::Array{object({{"density", 7}})},
        json::Value(7.0),
    };
    for (const json::Value& entry : cases) {
        EXPECT_EQ(failure_text(sample_entry(entry, "density", std::nullopt, std::nullopt)),
                  "sample: property 'density' missing or non-numeric");
    }
}

TEST(SamplePoint, VoronoiEntriesGoThroughTheModel) {
    const json::Value entry = testing::one_to_three_entry();
    // With no point, the entry gives the mean (1 * 2 + 3 * 6) / 4 = 5; at a point it gives the
    // density of the single phase chosen there.
    EXPECT_EQ(*sample_entry(entry, "density", std::nullopt, std::nullopt), 5.0);
    const double single = *sample_entry(entry, "density", Point{0.0005, 0.0005, 0.0005}, std::nullopt);
    EXPECT_TRUE(single == 2.0 || single == 6.0);
}

TEST(SamplePoint, LooksTheEntryUpByExactName) {
    testing::store("sample_test_point_steel", testing::one_to_three_entry());
    EXPECT_EQ(*sample_point("sample_test_point_steel", "density", std::nullopt, std::nullopt), 5.0);
    for (const Where& where : EVERYWHERE) {
        EXPECT_EQ(*sample_point("sample_test_point_steel", "density", where.at, where.scale_m),
                  *sample_entry(testing::one_to_three_entry(), "density", where.at, where.scale_m));
    }
    // Lookup is case-sensitive: a capital first letter is enough to get NotFound.
    EXPECT_FAILURE(sample_point("Sample_test_point_steel", "density", std::nullopt, std::nullopt), NotFound,
                   "sample::lookup_entry: no datasheet found for 'Sample_test_point_steel'");
}

TEST(SamplePhaseModels, HoldsOnlyTheVoronoiModel) {
    // The table maps model names to owning pointers; only the lowercase "voronoi" key exists, and
    // it must hold a VoronoiModel.
    const PhaseModelTable& models = PHASE_MODELS();
    ASSERT_EQ(models.size(), 1U);
    const auto voronoi = models.find("voronoi");
    ASSERT_NE(voronoi, models.end());
    EXPECT_NE(dynamic_cast<const VoronoiModel*>(voronoi->second.get()), nullptr);
}

TEST(SamplePhaseModels, EveryThreadSeesTheOneTable) {
    // Sized before the threads start, so no thread's write can move the vector, and each thread
    // writes only its own slot.
    std::vector<const PhaseModelTable*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&seen, t] { seen[t] = &PHASE_MODELS(); });
    for (std::thread& thread : threads) thread.join();
    // A single distinct address, equal to the main thread's, shows that every call returns the
    // same table.
    EXPECT_EQ(std::set<const PhaseModelTable*>(seen.begin(), seen.end()).size(), 1U);
    EXPECT_EQ(seen.front(), &PHASE_MODELS());
}

}  // namespace
}  // namespace corvalith::sample
