// Saving entries: what is stored where, what comes back, and the checks in their order with the
// registry left as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/get/save.hpp"
#include "core/json/writer.hpp"
#include "core/registry/registry.hpp"
#include "test_support.hpp"

namespace corvalith::get {
namespace {

// Reads the entry back as compact JSON, or the failure message in angle brackets, so a missing
// entry compares as a plain string.
std::string stored(std::string_view name, Tier tier) {
    Result<json::Value> entry = DATA().resolve_entry(name, tier);
    return entry ? json::write_compact(*entry) : "<" + entry.failure().message + ">";
}

// The first save displaces nothing and returns an empty optional; saving again returns the earlier
// value. Both alloys and alloy reach Tier::alloy, and blanks around the JSON text are accepted.
TEST(GetSave, StoresUnderTheNameAsGivenAndHandsBackWhatItDisplaced) {
    Result<std::optional<json::Value>> first = save_entry("save_test Zz", R"({"Density_kg_m3": 1000})", "alloys");
    ASSERT_TRUE(first.ok()) << first.failure().message;
    EXPECT_FALSE(first->has_value());
    EXPECT_EQ(stored("save_test Zz", Tier::alloy), R"({"Density_kg_m3":1000})");

    Result<std::optional<json::Value>> second = save_entry("save_test Zz", " [1, 2] ", "alloy");
    ASSERT_TRUE(second.ok()) << second.failure().message;
    ASSERT_TRUE(second->has_value());
    EXPECT_EQ(json::write_compact(**second), R"({"Density_kg_m3":1000})");
    EXPECT_EQ(stored("save_test Zz", Tier::alloy), "[1,2]");

    // Exact names: the blank is kept, and another case is another entry of the same tier.
    ASSERT_TRUE(save_entry(" save_test Zz", "1", "alloy").ok());
    ASSERT_TRUE(save_entry("SAVE_TEST ZZ", "2", "alloy").ok());
    EXPECT_EQ(stored(" save_test Zz", Tier::alloy), "1");
    EXPECT_EQ(stored("save_test Zz", Tier::alloy), "[1,2]");
}

// An empty name is reported before an empty tier, both ahead of the invalid JSON and as faults
// rather than InvalidInput failures; nothing is stored.
TEST(GetSave, EmptyNameThenEmptyTierAreInternalFaultsBeforeAnyOtherCheck) {
    EXPECT_FAULT(save_entry("", "not json", ""), "py_save: name must be non-empty");
    EXPECT_FAULT(save_entry("save_test_fault", "not json", ""), "py_save: tier_str must be non-empty");
    EXPECT_EQ(stored("save_test_fault", Tier::atom), "<unknown name: save_test_fault>");
}

// JSON is parsed before the tier is looked up, so bad JSON with tier metal reports the parse
// error; tier text is neither trimmed nor case-folded, and no refused save leaves an entry.
TEST(GetSave, InvalidJsonComesBeforeAnUnknownTierAndNothingIsStored) {
    EXPECT_FAILURE(save_entry("save_test_refused", "{} {}", "metal"), InvalidInput,
                   "data_json is not valid JSON: trailing characters at line 1 column 4");
    EXPECT_FAILURE(save_entry("save_test_refused", "", "atom"), InvalidInput,
                   "data_json is not valid JSON: EOF while parsing a value at line 1 column 0");
    EXPECT_FAILURE(save_entry("save_test_refused", "{}", "metal"), InvalidInput, "unknown tier: metal");
    EXPECT_FAILURE(save_entry("save_test_refused", "{}", " Atom "), InvalidInput, "unknown tier:  Atom ");
    EXPECT_EQ(stored("save_test_refused", Tier::atom), "<unknown name: save_test_refused>");
}

}  // namespace
}  // namespace corvalith::get
