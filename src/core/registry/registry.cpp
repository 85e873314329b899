// DATA: twelve tiers, each an entry map behind its own reader-writer lock, with the indexes that
// serve the lenient stages of resolve_entry in constant time instead of a walk over every entry.
#include "core/registry/registry.hpp"

#include <array>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "core/text/unicode.hpp"

namespace corvalith {

namespace {

// Index term -> names of the entries carrying it; std::set keeps the byte-wise smallest first.
class NameIndex {
public:
    // A name added twice under one term is stored once, since the set keeps unique names.
    void add(const std::string& term, const std::string& name) { terms_[term].insert(name); }

    // Reserves buckets for the new terms only; the name sets behind each term grow on their own.
    void reserve(std::size_t more_terms) { terms_.reserve(terms_.size() + more_terms); }

    // When the last name of a term goes, the term goes too, so every set left in the map is
    // non-empty and smallest can dereference begin() without a check.
    void remove(const std::string& term, const std::string& name) {
        auto it = terms_.find(term);
        if (it == terms_.end()) return;
        it->second.erase(name);
        if (it->second.empty()) terms_.erase(it);
    }

    // The pointer refers into the set and holds only while the tier's lock is held and the index
    // is not changed.
    const std::string* smallest(const std::string& term) const {
        auto it = terms_.find(term);
        return it == terms_.end() ? nullptr : &*it->second.begin();
    }

    // Adds to `names` the entries of every term that contains `part`.
    void collect_containing(std::string_view part, std::set<std::string>& names) const {
        // Walks every term, so the cost grows with the index; an empty part is found in every term
        // and collects every name.
        for (const auto& [term, carriers] : terms_) {
            if (term.find(part) != std::string::npos) names.insert(carriers.begin(), carriers.end());
        }
    }

private:
    std::unordered_map<std::string, std::set<std::string>> terms_;
};

// The member the lenient stages read: the capitalised name if present, else the lower-case one.
const json::Value* preferred_member(const json::Value& entry, std::string_view capitalised, std::string_view lower) {
    // An entry that is not an object has no members to index.
    const json::Object* object = entry.object_if();
    if (object == nullptr) return nullptr;
    const json::Value* member = object->find(capitalised);
    // A capitalised member is taken even when it has the wrong type, and the lower-case one is
    // then never read.
    return member != nullptr ? member : object->find(lower);
}

const std::string* symbol_of(const json::Value& entry) {
    const json::Value* symbol = preferred_member(entry, "Symbol", "symbol");
    return symbol == nullptr ? nullptr : symbol->string_if();
}

const json::Array* aliases_of(const json::Value& entry) {
    const json::Value* aliases = preferred_member(entry, "Aliases", "aliases");
    return aliases == nullptr ? nullptr : aliases->array_if();
}

// Every name in any of the five indexes is a key of entries, which lets resolve_entry look up
// index hits with at().
struct TierStore {
    // Mutable so that const readers can take it shared.
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, json::Value> entries;
    NameIndex lower_names, symbols, lower_symbols, aliases, lower_aliases;

    // Adds (add = true) or removes the symbol and alias terms an entry contributes.
    void index_members(const std::string& name, const json::Value& entry, bool add) {
        auto apply = [&](NameIndex& index, const std::string& term) {
            add ? index.add(term, name) : index.remove(term, name);
        };
        if (const std::string* symbol = symbol_of(entry)) {
            apply(symbols, *symbol);
            apply(lower_symbols, text::to_lower(*symbol));
        }
        if (const json::Array* list = aliases_of(entry)) {
            for (const json::Value& alias : *list) {
                // Aliases that are not strings are skipped, so they can be neither found nor
                // removed.
                if (const std::string* text = alias.string_if()) {
                    apply(aliases, *text);
                    apply(lower_aliases, text::to_lower(*text));
                }
            }
        }
    }
};

}  // namespace

Failure unknown_name(std::string_view name) { return not_found("unknown name: " + std::string(name)); }
Failure unknown_tier(std::string_view tier) { return invalid_input("unknown tier: " + std::string(tier)); }
Failure invalid_formula(std::string_view spec) { return not_found("invalid formula: " + std::string(spec)); }

struct Registry::State {
    // insert_entry and reserve_entries also hold it shared and rely on the tier mutex for their
    // writes.
    mutable std::shared_mutex lock;  // exclusive only to record the root
    std::optional<std::string> root;
    std::array<TierStore, TIER_COUNT> tiers;
};

Registry::Registry() : state_(std::make_unique<State>()) {}
Registry::~Registry() = default;

Result<json::Value> Registry::resolve_entry(std::string_view name, std::optional<Tier> scope) const {
    std::shared_lock registry_lock(state_->lock);
    // A scope gives the single tier [t, t+1); no scope gives all twelve.
    const std::size_t first = scope ? static_cast<std::size_t>(*scope) : 0;
    const std::size_t last = scope ? first + 1 : TIER_COUNT;
    const std::string key(name);

    // Each stage visits every tier in scope before the next, weaker stage starts.
    auto exact_key = [&](const TierStore& tier) -> const json::Value* {
        auto it = tier.entries.find(key);
        return it == tier.entries.end() ? nullptr : &it->second;
    };
    // Builds a stage that reads one index; the term is held by reference, and key and lowered
    // outlive every stage.
    auto through = [&](NameIndex TierStore::*index, const std::string& term) {
        return [index, &term](const TierStore& tier) -> const json::Value* {
            const std::string* found = (tier.*index).smallest(term);
            return found == nullptr ? nullptr : &tier.entries.at(*found);
        };
    };
    // Copies the hit while the tier lock is still held, since it points into the tier's map.
    auto search = [&](auto&& stage) -> std::optional<json::Value> {
        for (std::size_t t = first; t < last; ++t) {
            const TierStore& tier = state_->tiers[t];
            std::shared_lock tier_lock(tier.mutex);
            if (const json::Value* hit = stage(tier)) return *hit;
        }
        return std::nullopt;
    };

    if (auto hit = search(exact_key)) return std::move(*hit);
    const std::string lowered = text::to_lower(name);
    // Stage comes before tier, so an alias match in atom loses to a case-insensitive name match in
    // molecule, which is found one stage earlier.
    for (auto stage : {through(&TierStore::lower_names, lowered), through(&TierStore::symbols, key),
                       through(&TierStore::lower_symbols, lowered), through(&TierStore::aliases, key),
                       through(&TierStore::lower_aliases, lowered)}) {
        if (auto hit = search(stage)) return std::move(*hit);
    }
    return unknown_name(name);
}

// Only the exact key is tried, without the lenient stages; the first tier in tier order that holds
// it wins.
std::optional<json::Value> Registry::find_entry(std::string_view name) const {
    std::shared_lock registry_lock(state_->lock);
    const std::string key(name);
    for (const TierStore& tier : state_->tiers) {
        std::shared_lock tier_lock(tier.mutex);
        auto it = tier.entries.find(key);
        if (it != tier.entries.end()) return it->second;
    }
    return std::nullopt;
}

Result<std::optional<json::Value>> Registry::insert_entry(std::string_view tier_name, std::string name,
                                                           json::Value value) {
    std::shared_lock registry_lock(state_->lock);
    std::size_t t = 0;
    while (t < TIER_COUNT && TIER_NAMES[t] != tier_name) ++t;
    if (t == TIER_COUNT) return unknown_tier(tier_name);

    TierStore& tier = state_->tiers[t];
    std::unique_lock tier_lock(tier.mutex);
    // A new name gets a default value, which is overwritten below.
    auto [it, inserted] = tier.entries.try_emplace(name);
    std::optional<json::Value> displaced;
    if (inserted) {
        // The lower-case name term is added only for a new name; a replaced entry keeps its name,
        // so that term stays.
        tier.lower_names.add(text::to_lower(name), name);
    } else {
        // The old value's symbol and alias terms must be removed before it is moved out, or stale
        // terms would point at the new value.
        tier.index_members(name, it->second, false);
        displaced = std::move(it->second);
    }
    it->second = std::move(value);
    // Indexes the new value in the same critical section, so readers never see entries and indexes
    // out of step.
    tier.index_members(name, it->second, true);
    return displaced;
}

void Registry::reserve_entries(Tier tier, std::size_t count) {
    std::shared_lock registry_lock(state_->lock);
    TierStore& store = state_->tiers[static_cast<std::size_t>(tier)];
    std::unique_lock tier_lock(store.mutex);
    store.entries.reserve(store.entries.size() + count);
    // Each entry brings one lower-case name and at most one symbol; aliases vary, one each is
    // the guess. A term beyond the guess only grows its index as before.
    for (NameIndex* index : {&store.lower_names, &store.symbols, &store.lower_symbols, &store.aliases,
                             &store.lower_aliases}) {
        // Each index reserves count more terms, one per entry.
        index->reserve(count);
    }
}

std::vector<std::string> Registry::tier_names() const {
    std::shared_lock registry_lock(state_->lock);
    // Copies from the constant table; the state it locks is not read.
    return {TIER_NAMES.begin(), TIER_NAMES.end()};
}

void Registry::set_data_root(std::string path) {
    std::unique_lock registry_lock(state_->lock);
    // Exclusive, so the root never changes while any other member holds the lock.
    state_->root = std::move(path);
}

std::size_t Registry::entry_count(Tier tier) const {
    std::shared_lock registry_lock(state_->lock);
    const TierStore& store = state_->tiers[static_cast<std::size_t>(tier)];
    std::shared_lock tier_lock(store.mutex);
    return store.entries.size();
}

std::vector<std::string> Registry::entry_names(std::optional<Tier> scope) const {
    std::shared_lock registry_lock(state_->lock);
    // A set removes the duplicates when one name sits in several tiers, and sorts the names
    // byte-wise.
    std::set<std::string> names;
    for (std::size_t t = 0; t < TIER_COUNT; ++t) {
        if (scope && static_cast<std::size_t>(*scope) != t) continue;
        const TierStore& tier = state_->tiers[t];
        std::shared_lock tier_lock(tier.mutex);
        for (const auto& [name, entry] : tier.entries) names.insert(name);
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> Registry::search_names(std::string_view text, std::optional<Tier> scope) const {
    std::shared_lock registry_lock(state_->lock);
    // The indexes already hold every name, symbol and alias lower-cased, each term once.
    const std::string lowered = text::to_lower(text);
    std::set<std::string> names;
    for (std::size_t t = 0; t < TIER_COUNT; ++t) {
        if (scope && static_cast<std::size_t>(*scope) != t) continue;
        const TierStore& tier = state_->tiers[t];
        std::shared_lock tier_lock(tier.mutex);
        for (const NameIndex* index : {&tier.lower_names, &tier.lower_symbols, &tier.lower_aliases}) {
            // The set gathers entry names, not the terms that matched; an empty text matches every
            // term, and so every name.
            index->collect_containing(lowered, names);
        }
    }
    return {names.begin(), names.end()};
}

Registry& DATA() {
    // Never destroyed: worker threads or late callers may still reach it at process exit.
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace corvalith
