// DATA: the process-wide registry of datasheets, twelve tiers of name -> JSON value.
// Readers always get deep copies. Lenient lookups are served from indexes kept up to date on
// insert; tiers are visited in tier order, and among several entries of one tier that match at
// the same stage the byte-wise smallest name wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/json/value.hpp"
#include "core/registry/tier.hpp"

namespace corvalith {

// Registry error messages: "unknown name: X", "unknown tier: X", "invalid formula: X".
Failure unknown_name(std::string_view name);
Failure unknown_tier(std::string_view tier);
Failure invalid_formula(std::string_view spec);

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Exact key, then key without case, then symbol (exact, then without case), then alias
    // (exact, then without case); each stage over every tier visited before the next stage.
    // No tier means all twelve in tier order. Fails with unknown_name(name).
    Result<json::Value> resolve_entry(std::string_view name, std::optional<Tier> scope) const;

    // Exact name in the first tier (in tier order) that holds it.
    std::optional<json::Value> find_entry(std::string_view name) const;

    // Stores value under name in the tier; hands back the value it displaced, if any.
    // Fails with unknown_tier for a tier name that is not one of the twelve.
    Result<std::optional<json::Value>> insert_entry(std::string_view tier, std::string name, json::Value value);

    // Makes room in the tier for `count` more entries and their index terms, so that a bulk load
    // rehashes once.
    void reserve_entries(Tier tier, std::size_t count);

    // The twelve tier names.
    std::vector<std::string> tier_names() const;

    void set_data_root(std::string path);

    // Entries held by one tier (for diagnostics and the demo).
    std::size_t entry_count(Tier tier) const;

    // Names held by the tier, or by any tier when there is none; byte-wise sorted, each once.
    std::vector<std::string> entry_names(std::optional<Tier> scope) const;

    // Names of the entries whose name, symbol or one of whose aliases (the members the lenient
    // lookup reads) contains `text`, all compared after full Unicode lower-casing. Sorted, each once.
    std::vector<std::string> search_names(std::string_view text, std::optional<Tier> scope) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The process-wide registry, created on first use (thread-safe), never destroyed.
Registry& DATA();

}  // namespace corvalith
