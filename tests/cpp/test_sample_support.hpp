// Builders shared by the sampling tests: JSON entries written inline, stored in the registry
// under names unique to these tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json/value.hpp"
#include "core/registry/registry.hpp"

namespace corvalith::sample::testing {

inline json::Value object(std::vector<json::Member> members) { return json::Object::from_members(std::move(members)); }

// A Voronoi entry with the given fractions and per-phase values of `property`.
inline json::Value voronoi_entry(json::Value fractions, json::Value phase_properties) {
    return object({{"phase_model", "voronoi"},
                   {"phase_properties", std::move(phase_properties)},
                   {"phase_volume_fractions", std::move(fractions)}});
}

// Two phases a and b with fractions 1 and 3 and "density" 2 and 6: mean 5.
inline json::Value one_to_three_entry() {
    return voronoi_entry(object({{"a", 1}, {"b", 3}}),
                         object({{"a", object({{"density", 2.0}})}, {"b", object({{"density", 6.0}})}}));
}

inline void store(const std::string& name, json::Value entry) {
    ASSERT_TRUE(DATA().insert_entry("alloy", name, std::move(entry)).ok());
}

}  // namespace corvalith::sample::testing
