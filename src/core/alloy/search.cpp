// The candidate search: draw, compose and score every candidate, then rank and describe the best.
// Datasheets are reduced to numeric members once, and a candidate's full estimate is only built
// for the candidates returned; scoring reads just the targeted properties, which are accumulated
// in the same order as the full estimate and so come out bit for bit the same.
#include "core/alloy/search.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/alloy/draw.hpp"
#include "core/alloy/random.hpp"
#include "core/alloy/rank.hpp"
#include "core/common/progress.hpp"

namespace corvalith::alloy {
namespace {

// Element ids: 0 is the base, the pool's distinct names follow in first-seen order.
struct ElementIndex {
    std::vector<std::string> names;
    std::vector<std::size_t> pool_elements;  // element id of each pool position
};

ElementIndex index_elements(const std::string& base, std::span<const std::string> pool) {
    ElementIndex index;
    index.names.push_back(base);
    std::unordered_map<std::string_view, std::size_t> ids = {{base, 0}};  // views of the caller's names
    for (const std::string& name : pool) {
        const auto [where, inserted] = ids.try_emplace(name, index.names.size());
        if (inserted) index.names.push_back(name);
        index.pool_elements.push_back(where->second);
    }
    return index;
}

// Base first, then the drawn elements in drawn order; a name drawn again (the base, or a pool
// duplicate) keeps its place and takes the later share.
struct Composition {
    std::size_t size = 0;
    std::array<std::size_t, MAX_ALLOYING + 1> elements{};
    std::array<double, MAX_ALLOYING + 1> shares{};

    void insert(std::size_t element, double share) {
        for (std::size_t i = 0; i < size; ++i) {
            if (elements[i] == element) {
                shares[i] = share;
                return;
            }
        }
        elements[size] = element;
        shares[size] = share;
        ++size;
    }
};

Composition compose(const CandidateDraw& draw, const ElementIndex& index) {
    Composition composition;
    composition.insert(0, draw.base_share);
    for (std::size_t i = 0; i < draw.count; ++i) {
        composition.insert(index.pool_elements[draw.positions[i]], draw.shares[i]);
    }
    return composition;
}

// The values each element carries for each target's property, in member order.
class TargetValues {
public:
    TargetValues(const ElementSheets& sheets, std::span<const AlloyTarget> targets)
        : element_count_(sheets.members.size()) {
        offsets_.push_back(0);
        for (const AlloyTarget& target : targets) {
            const std::optional<std::size_t> property = sheets.find_property(target.property);
            for (const std::vector<NumericMember>& members : sheets.members) {
                for (const NumericMember& member : members) {
                    if (property && member.property == *property) values_.push_back(member.value);
                }
                offsets_.push_back(values_.size());
            }
        }
    }

    std::span<const double> of(std::size_t target, std::size_t element) const {
        const std::size_t slot = target * element_count_ + element;
        return std::span<const double>(values_).subspan(offsets_[slot], offsets_[slot + 1] - offsets_[slot]);
    }

private:
    std::size_t element_count_;
    std::vector<double> values_;
    std::vector<std::size_t> offsets_;
};

// The score, or nothing when the candidate misses a target (an unordered maximum misses too).
std::optional<double> score_candidate(const Composition& composition, std::span<const AlloyTarget> targets,
                                      const TargetValues& values) {
    double score = 0.0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        double weighted_sum = 0.0, weight = 0.0;
        for (std::size_t i = 0; i < composition.size; ++i) {
            for (const double value : values.of(t, composition.elements[i])) {
                weighted_sum += value * composition.shares[i];
                weight += composition.shares[i];
            }
        }
        if (!(weight > 0.0)) return std::nullopt;
        const double estimate = weighted_sum / weight;
        const AlloyTarget& target = targets[t];
        if (target.min_value) {
            if (estimate < *target.min_value) return std::nullopt;
            score += (estimate - *target.min_value) * target.weight;
        }
        if (target.max_value) {
            if (!(estimate <= *target.max_value)) return std::nullopt;
            score += (*target.max_value - estimate) * target.weight;
        }
    }
    return score;
}

AlloyCandidate describe(const Composition& composition, double score, const ElementIndex& index,
                        const ElementSheets& sheets) {
    AlloyCandidate candidate;
    candidate.score = score;
    std::vector<double> weighted_sums(sheets.property_names.size(), 0.0);
    std::vector<double> weights(sheets.property_names.size(), 0.0);
    for (std::size_t i = 0; i < composition.size; ++i) {
        const std::size_t element = composition.elements[i];
        const double share = composition.shares[i];
        candidate.composition.emplace_back(index.names[element], share);
        for (const NumericMember& member : sheets.members[element]) {
            weighted_sums[member.property] += member.value * share;
            weights[member.property] += share;
        }
    }
    for (std::size_t property = 0; property < weights.size(); ++property) {
        if (weights[property] > 0.0) {
            candidate.estimated_properties.emplace_back(sheets.property_names[property],
                                                        weighted_sums[property] / weights[property]);
        }
    }
    std::sort(candidate.estimated_properties.begin(), candidate.estimated_properties.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return candidate;
}

// Only the number and score of a kept candidate are stored; the few returned are drawn again
// from the starting state, which reproduces their compositions exactly.
std::vector<AlloyCandidate> describe_ranked(const std::vector<ScoredCandidate>& ranked, Generator generator,
                                            std::size_t pool_size, const ElementIndex& index,
                                            const ElementSheets& sheets) {
    std::vector<std::size_t> by_number(ranked.size());
    std::iota(by_number.begin(), by_number.end(), std::size_t{0});
    std::sort(by_number.begin(), by_number.end(),
              [&](std::size_t a, std::size_t b) { return ranked[a].number < ranked[b].number; });
    std::vector<AlloyCandidate> best(ranked.size());
    std::uint64_t number = 0;
    for (const std::size_t rank : by_number) {
        for (; number < ranked[rank].number; ++number) draw_candidate(generator, pool_size);
        const Composition composition = compose(draw_candidate(generator, pool_size), index);
        ++number;
        best[rank] = describe(composition, ranked[rank].score, index, sheets);
    }
    return best;
}

}  // namespace

Result<std::vector<AlloyCandidate>> search_alloys(const AlloySearch& search, const EntryLookup& lookup) {
    if (search.targets.empty()) return invalid_input("alloy::optimize_alloy: at least one target is required");
    if (search.base.empty()) return invalid_input("alloy::optimize_alloy: base element name required");

    std::vector<std::string> pool = search.alloying_pool;
    if (pool.empty()) pool.assign(DEFAULT_ALLOYING_POOL.begin(), DEFAULT_ALLOYING_POOL.end());
    const Generator start = Generator::from_seed(search.seed);

    const ElementIndex index = index_elements(search.base, pool);
    const ElementSheets sheets = gather_sheets(index.names, lookup);
    const TargetValues target_values(sheets, search.targets);

    Generator generator = start;
    std::vector<ScoredCandidate> kept;
    progress::Ticker ticker(search.n_candidates);
    for (std::uint64_t number = 0; number < search.n_candidates; ++number) {
        ticker.advance(number);
        const Composition composition = compose(draw_candidate(generator, pool.size()), index);
        if (const std::optional<double> score = score_candidate(composition, search.targets, target_values)) {
            kept.push_back({number, *score});
        }
    }
    const auto top_k = static_cast<std::size_t>(
        std::min<std::uint64_t>(search.top_k, std::numeric_limits<std::size_t>::max()));
    const std::vector<ScoredCandidate> ranked = best_by_score(std::move(kept), top_k);
    return describe_ranked(ranked, start, pool.size(), index, sheets);
}

}  // namespace corvalith::alloy
