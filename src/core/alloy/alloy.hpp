// The alloy candidate search: random compositions of a base element and up to four alloying
// elements, their properties estimated from the element datasheets of the registry, kept only
// when they meet every target and ranked by how far inside the targets they lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/result.hpp"

namespace corvalith::alloy {

struct AlloyTarget {
    std::optional<double> min_value;
    std::optional<double> max_value;
    std::string property;  // empty when the caller gave none: no estimate carries it
    double weight = 1.0;
};

struct AlloySearch {
    std::vector<AlloyTarget> targets;
    std::string base;
    std::vector<std::string> alloying_pool;  // empty means the default pool
    std::uint64_t n_candidates = 1000;
    std::uint64_t top_k = 5;
    std::optional<std::uint64_t> seed;  // absent: the operating system's random source
};

struct AlloyCandidate {
    // The base first, then the alloying elements in the order they were drawn.
    std::vector<std::pair<std::string, double>> composition;
    // Every numeric member of the composition's datasheets, by name in byte-wise order.
    std::vector<std::pair<std::string, double>> estimated_properties;
    double score = 0.0;
};

// Fails (invalid input) with "alloy::optimize_alloy: at least one target is required" or
// "alloy::optimize_alloy: base element name required". Best candidates first, at most top_k.
Result<std::vector<AlloyCandidate>> optimize_alloy(const AlloySearch& search);

}  // namespace corvalith::alloy
