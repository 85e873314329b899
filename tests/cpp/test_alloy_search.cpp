// The alloy candidate search over test datasheets: checks, composition rules, estimation,
// scoring, dropping and ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/alloy/rank.hpp"
#include "core/alloy/search.hpp"
#include "core/json/value.hpp"
#include "test_support.hpp"

namespace corvalith::alloy {
namespace {

using Pairs = std::vector<std::pair<std::string, double>>;

json::Value object(std::vector<json::Member> members) { return json::Object::from_members(std::move(members)); }

// Every default-pool element and the base carry "X" = 1, so a target on "X" keeps every candidate.
EntryLookup sheets_with_x() {
    return [](std::string_view name) -> std::optional<json::Value> {
        if (name == "Nb") return std::nullopt;
        return object({{"X", 1}, {"Symbol", std::string(name)}});
    };
}

EntryLookup lookup_from(std::map<std::string, json::Value> sheets) {
    return [sheets = std::move(sheets)](std::string_view name) -> std::optional<json::Value> {
        const auto found = sheets.find(std::string(name));
        if (found == sheets.end()) return std::nullopt;
        return found->second;
    };
}

AlloySearch search_for(std::vector<AlloyTarget> targets, std::uint64_t n_candidates, std::uint64_t top_k) {
    AlloySearch search;
    search.targets = std::move(targets);
    search.base = "Fe";
    search.n_candidates = n_candidates;
    search.top_k = top_k;
    search.seed = 0;
    return search;
}

AlloyTarget target_on(std::string property, std::optional<double> min_value = std::nullopt,
                      std::optional<double> max_value = std::nullopt, double weight = 1.0) {
    return {min_value, max_value, std::move(property), weight};
}

std::vector<AlloyCandidate> run(const AlloySearch& search, const EntryLookup& lookup) {
    Result<std::vector<AlloyCandidate>> result = search_alloys(search, lookup);
    EXPECT_TRUE(result.ok());
    return result ? std::move(result).value() : std::vector<AlloyCandidate>{};
}

TEST(AlloySearch, ChecksTargetsBeforeBase) {
    AlloySearch search = search_for({}, 10, 5);
    search.base.clear();
    EXPECT_FAILURE(search_alloys(search, sheets_with_x()), InvalidInput,
                   "alloy::optimize_alloy: at least one target is required");

    search.targets.push_back(target_on("X"));
    EXPECT_FAILURE(search_alloys(search, sheets_with_x()), InvalidInput,
                   "alloy::optimize_alloy: base element name required");
}

TEST(AlloySearch, SeedZeroFirstCandidatesInGenerationOrder) {
    // Scores all tie at 0, so the first three candidates come back in the order they were drawn.
    const std::vector<AlloyCandidate> best = run(search_for({target_on("X")}, 3, 10), sheets_with_x());
    const Pairs expected[] = {
        {{"Fe", 0.6319142437066485}, {"Mn", 0.17946726494484508}, {"Si", 0.18861849134850647}},
        {{"Fe", 0.7561507868275494}, {"Mn", 0.04856102188103185}, {"Mo", 0.19528819129141875}},
        {{"Fe", 0.5806923851142685},
         {"Cr", 0.15767373742986765},
         {"Mo", 0.14499626725287904},
         {"Mn", 0.11663761020298491}},
    };
    ASSERT_EQ(best.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(best[i].composition, expected[i]);
        EXPECT_EQ(best[i].score, 0.0);
        EXPECT_EQ(best[i].estimated_properties, (Pairs{{"X", 1.0}}));
    }
}

TEST(AlloySearch, SameSeedSameCandidates) {
    const AlloySearch search = search_for({target_on("X")}, 200, 200);
    const std::vector<AlloyCandidate> first = run(search, sheets_with_x());
    const std::vector<AlloyCandidate> second = run(search, sheets_with_x());
    ASSERT_EQ(first.size(), 200u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].composition, second[i].composition);
}

TEST(AlloySearch, CandidateWithoutAlloyingElementsIsPureBase) {
    const std::vector<AlloyCandidate> all = run(search_for({target_on("X")}, 200, 200), sheets_with_x());
    std::size_t pure = 0;
    for (const AlloyCandidate& candidate : all) {
        if (candidate.composition.size() == 1) {
            EXPECT_EQ(candidate.composition, (Pairs{{"Fe", 1.0}}));
            ++pure;
        }
    }
    EXPECT_GT(pure, 0u);
}

TEST(AlloySearch, BaseDrawnFromThePoolKeepsOneEntryWithTheDrawnShare) {
    AlloySearch search = search_for({target_on("X")}, 300, 300);
    search.alloying_pool = {"Fe", "Cr"};
    std::size_t drawn = 0;
    for (const AlloyCandidate& candidate : run(search, sheets_with_x())) {
        ASSERT_EQ(candidate.composition.front().first, "Fe");
        for (std::size_t i = 1; i < candidate.composition.size(); ++i) ASSERT_EQ(candidate.composition[i].first, "Cr");
        if (candidate.composition.front().second < 0.2) ++drawn;
    }
    EXPECT_GT(drawn, 0u);
}

TEST(AlloySearch, EstimatesWeighAllNumericMembersTopLevelAndProperties) {
    // "Density" is counted twice for Fe (top level and "Properties"); strings are skipped;
    // Nb has no datasheet and contributes nothing.
    const EntryLookup lookup = lookup_from({
        {"Fe", object({{"Density", 7874},
                       {"Name", "iron"},
                       {"Properties", object({{"Density", 7000.5}, {"E_GPa", 211}})}})},
        {"Cr", object({{"Density", 7190}, {"Melt", -3.5}})},
    });
    AlloySearch search = search_for({target_on("Density")}, 50, 50);
    search.alloying_pool = {"Cr", "Nb"};
    for (const AlloyCandidate& candidate : run(search, lookup)) {
        double fe = 0.0, cr = 0.0;
        for (const auto& [name, share] : candidate.composition) {
            if (name == "Fe") fe = share;
            if (name == "Cr") cr = share;
        }
        double sum = 7874 * fe + 7000.5 * fe, weight = fe + fe;
        if (cr > 0.0) {
            sum += 7190 * cr;
            weight += cr;
        }
        Pairs expected = {{"Density", sum / weight}, {"E_GPa", 211.0}};
        if (cr > 0.0) expected.emplace_back("Melt", -3.5);
        ASSERT_EQ(candidate.estimated_properties.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(candidate.estimated_properties[i].first, expected[i].first);
            EXPECT_DOUBLE_EQ(candidate.estimated_properties[i].second, expected[i].second);
        }
    }
}

TEST(AlloySearch, BothBoundsContributeTheirSpanTimesWeight) {
    const EntryLookup lookup = lookup_from({{"Fe", object({{"D", 10}})}, {"Cr", object({{"D", 20}})}});
    AlloySearch search = search_for({target_on("D", 5.0, 25.0, 0.5)}, 100, 100);
    search.alloying_pool = {"Cr"};
    const std::vector<AlloyCandidate> all = run(search, lookup);
    ASSERT_EQ(all.size(), 100u);
    for (const AlloyCandidate& candidate : all) EXPECT_NEAR(candidate.score, (25.0 - 5.0) * 0.5, 1e-12);
}

TEST(AlloySearch, RanksByScoreAndDropsMisses) {
    // The estimate of D rises with the Cr share: only candidates above 12 pass, best first.
    const EntryLookup lookup = lookup_from({{"Fe", object({{"D", 10}})}, {"Cr", object({{"D", 30}})}});
    AlloySearch search = search_for({target_on("D", 12.0, std::nullopt, 2.0)}, 500, 1000);
    search.alloying_pool = {"Cr"};
    const std::vector<AlloyCandidate> best = run(search, lookup);
    ASSERT_FALSE(best.empty());
    ASSERT_LT(best.size(), 500u);
    for (std::size_t i = 0; i < best.size(); ++i) {
        const double estimate = best[i].estimated_properties.at(0).second;
        EXPECT_GE(estimate, 12.0);
        EXPECT_EQ(best[i].score, (estimate - 12.0) * 2.0);
        if (i > 0) {
            EXPECT_GE(best[i - 1].score, best[i].score);
        }
    }
}

TEST(AlloySearch, TopKIsThePrefixOfTheFullRanking) {
    // The returned few are drawn again from the start; they must match the full ranking exactly.
    const EntryLookup lookup = lookup_from({{"Fe", object({{"D", 10}})}, {"Cr", object({{"D", 30}})}});
    AlloySearch search = search_for({target_on("D", 11.0)}, 3000, 3000);
    search.alloying_pool = {"Cr", "Cr", "Nb"};
    const std::vector<AlloyCandidate> all = run(search, lookup);
    search.top_k = 7;
    const std::vector<AlloyCandidate> few = run(search, lookup);
    ASSERT_EQ(few.size(), 7u);
    for (std::size_t i = 0; i < few.size(); ++i) {
        EXPECT_EQ(few[i].composition, all[i].composition);
        EXPECT_EQ(few[i].estimated_properties, all[i].estimated_properties);
        EXPECT_EQ(few[i].score, all[i].score);
    }
}

TEST(AlloySearch, EmptyResults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<AlloyTarget> targets;
        std::uint64_t n_candidates, top_k;
    };
    const Case cases[] = {
        {{target_on("X")}, 0, 5},             // no candidates
        {{target_on("X")}, 50, 0},            // nothing asked for
        {{target_on("")}, 50, 5},             // no estimate carries the empty name
        {{target_on("Y")}, 50, 5},            // no datasheet has it
        {{target_on("X", 2.0)}, 50, 5},       // below the minimum
        {{target_on("X", std::nullopt, 0.5)}, 50, 5},  // above the maximum
        {{target_on("X", std::nullopt, nan)}, 50, 5},  // an unordered maximum drops
    };
    for (const Case& c : cases) EXPECT_TRUE(run(search_for(c.targets, c.n_candidates, c.top_k), sheets_with_x()).empty());
}

TEST(AlloySearch, TopKLargerThanKeptReturnsEveryKept) {
    EXPECT_EQ(run(search_for({target_on("X")}, 37, 1000), sheets_with_x()).size(), 37u);
}

std::vector<ScoredCandidate> in_generation_order(const std::vector<double>& scores) {
    std::vector<ScoredCandidate> kept;
    for (std::size_t i = 0; i < scores.size(); ++i) kept.push_back({i, scores[i]});
    return kept;
}

std::vector<std::uint64_t> numbers(const std::vector<ScoredCandidate>& ranked) {
    std::vector<std::uint64_t> result;
    for (const ScoredCandidate& candidate : ranked) result.push_back(candidate.number);
    return result;
}

TEST(AlloyRank, StableHighestFirst) {
    const auto kept = in_generation_order({1.0, 3.0, 2.0, 3.0, 1.0, 0.0, -0.0, 3.0});
    EXPECT_EQ(numbers(best_by_score(kept, 100)), (std::vector<std::uint64_t>{1, 3, 7, 2, 0, 4, 5, 6}));
    EXPECT_EQ(numbers(best_by_score(kept, 4)), (std::vector<std::uint64_t>{1, 3, 7, 2}));
    EXPECT_TRUE(best_by_score(kept, 0).empty());
    EXPECT_TRUE(best_by_score({}, 5).empty());
}

TEST(AlloyRank, NanScoresCountAsEqualInAStableMerge) {
    // A NaN never moves ahead of anything and nothing moves ahead of it, so runs merge around it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto kept = in_generation_order({nan, 2.0, 1.0, nan, 5.0});
    EXPECT_EQ(numbers(best_by_score(kept, 5)), (std::vector<std::uint64_t>{0, 4, 1, 2, 3}));
    EXPECT_EQ(numbers(best_by_score(kept, 2)), (std::vector<std::uint64_t>{0, 4}));
}

TEST(AlloySearch, NanScoresStillReturnWholeCandidates) {
    // A NaN weight makes every score NaN; the candidates come back in generation order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<AlloyCandidate> first = run(search_for({target_on("X")}, 3, 3), sheets_with_x());
    const std::vector<AlloyCandidate> with_nan =
        run(search_for({target_on("X", 0.0, std::nullopt, nan)}, 3, 3), sheets_with_x());
    ASSERT_EQ(with_nan.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(with_nan[i].composition, first[i].composition);
        EXPECT_TRUE(std::isnan(with_nan[i].score));
    }
}

}  // namespace
}  // namespace corvalith::alloy
