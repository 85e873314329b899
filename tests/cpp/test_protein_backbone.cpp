// Backbone builder constants and first-residue frame, residue-code splitting, and the reading of
// a datasheet's residue list (without the registry).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/common/fault.hpp"
#include "core/protein/backbone.hpp"
#include "core/protein/backbone_entry.hpp"
#include "core/protein/characters.hpp"
#include "test_support.hpp"

namespace corvalith::protein {
namespace {

// The test compares with exact equality. Each stored product, length times the sine and minus
// length times the cosine of the angle, must therefore be the very double that these expressions
// produce, not a value rounded by hand.
TEST(ProteinBackbone, PlacementProductsFollowFromLengthsAndAngles) {
    for (const BondGeometry& bond : {C_TO_N, N_TO_CA, CA_TO_C}) {
        const double theta = bond.angle_deg * DEG_TO_RAD;
        EXPECT_EQ(bond.length * std::sin(theta), bond.length_sin_angle) << bond.length;
        EXPECT_EQ(-bond.length * std::cos(theta), bond.minus_length_cos) << bond.length;
    }
    // The omega constants are checked against the sine and cosine of this pi. So 180 times
    // DEG_TO_RAD must land on the same double that acos(-1) gives.
    const double pi = std::acos(-1.0);
    EXPECT_EQ(180.0 * DEG_TO_RAD, pi);
    EXPECT_EQ(N_TO_CA.length_sin_angle * std::sin(pi), N_TO_CA_SIN_OMEGA);
    EXPECT_EQ(N_TO_CA.length_sin_angle * std::cos(pi), N_TO_CA_COS_OMEGA);
}

// The first three atoms form a fixed frame: N at the origin, CA on the x axis and C in the xy
// plane with z exactly 0. One torsion pair is enough for them.
TEST(ProteinBackbone, FirstResidueIsTheFixedFrame) {
    const std::vector<TorsionPair> pairs{{-60.0, -45.0}};
    const std::vector<BackboneAtom> atoms = build_backbone("A", pairs);
    ASSERT_EQ(atoms.size(), 3u);
    const double expected[3][3] = {{0, 0, 0}, {1.458, 0, 0}, {2.0094774693751907, 1.421793796853656, 0}};
    const char* names[3] = {"N", "CA", "C"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(atoms[k].name, names[k]);
        EXPECT_EQ(atoms[k].residue, "A");
        EXPECT_EQ(atoms[k].res_idx, 0u);
        EXPECT_EQ(atoms[k].x, expected[k][0]);
        EXPECT_EQ(atoms[k].y, expected[k][1]);
        EXPECT_EQ(atoms[k].z, expected[k][2]);
    }
}

// The sequence is checked before the pairs, so the message names the sequence even when both are
// empty.
TEST(ProteinBackbone, EmptySequenceIsAFaultEvenWithoutPairs) {
    EXPECT_FAULT(build_backbone("", {}), "build_backbone: sequence must be non-empty");
}

// Residue codes are UTF-8 characters with three atoms each. A two-byte and a four-byte character
// are one code apiece, so three characters give nine atoms and res_idx 2 on the last. Passing five
// pairs for three residues adds no atoms.
TEST(ProteinBackbone, ResidueCodesAreCharactersNotBytes) {
    const std::vector<TorsionPair> pairs(5, TorsionPair{-60.0, -45.0});
    const std::vector<BackboneAtom> atoms = build_backbone("A\u00e9\U0001F600", pairs);
    ASSERT_EQ(atoms.size(), 9u);
    EXPECT_EQ(atoms[3].residue, "\u00e9");
    EXPECT_EQ(atoms[6].residue, "\U0001F600");
    EXPECT_EQ(atoms[8].res_idx, 2u);
}

// Bytes that do not form a well-formed sequence each come out as a one-byte character, while the
// well-formed three-byte sequence at the end stays whole. For a truncated sequence,
// first_character returns only the lead byte; for an empty string it returns an empty view.
TEST(ProteinCharacters, MalformedBytesAreCharactersOfTheirOwn) {
    const std::vector<std::string_view> expected{"a", "\xC3", "b", "\xED", "\xA0", "\x80", "\xE2\x82\xAC"};
    EXPECT_EQ(split_characters("a\xC3" "b\xED\xA0\x80\xE2\x82\xAC"), expected);
    EXPECT_EQ(first_character("\xF0\x9F\x98"), "\xF0");
    EXPECT_EQ(first_character(""), "");
}

// Each of the three members takes any JSON value, so a test can put a wrong type in any one of
// them.
json::Value residue(json::Value code, json::Value phi, json::Value psi) {
    json::Object element;
    element.set("residue", std::move(code));
    element.set("phi", std::move(phi));
    element.set("psi", std::move(psi));
    return element;
}

// The key is a parameter so that tests can use either the lower-case or the capitalised member
// name.
json::Value entry_with(const char* key, json::Value residues) {
    json::Object entry;
    entry.set(key, std::move(residues));
    return entry;
}

// Elements are read leniently. The code is the first character of a non-empty string and X
// otherwise. phi and psi take any numeric kind as a double and fall back to 0 for booleans,
// strings, arrays or absence. An element that is not an object gives X with 0 and 0.
TEST(ProteinResidueList, ElementsTakeDefaultsWhereMalformed) {
    const json::Array residues{
        residue("Gly", -60, 45u),                 // first character, integers as doubles
        residue("", true, "1.0"),                 // empty code, booleans and strings are absent
        residue(nullptr, 1.5, json::Array{}),     // code of another type
        json::Value("A"),                         // not an object
        json::Value(json::Object{}),              // nothing given
        residue("\u00e9x", -0.0, 180.0),
    };
    const std::optional<ResidueList> list = residue_list(entry_with("residues", residues));
    ASSERT_TRUE(list.has_value());
    const std::vector<std::string> codes{"G", "X", "X", "X", "X", "\u00e9"};
    EXPECT_EQ(list->codes, codes);
    const double expected[6][2] = {{-60.0, 45.0}, {0.0, 0.0}, {1.5, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {-0.0, 180.0}};
    ASSERT_EQ(list->phi_psi.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list->phi_psi[i].phi_deg, expected[i][0]) << i;
        EXPECT_EQ(list->phi_psi[i].psi_deg, expected[i][1]) << i;
    }
}

// residues is used whenever it is present, and Residues only when it is absent. A lower-case
// member of the wrong type gives no list and does not fall back, as do a missing member and an
// entry that is not an object. An empty array gives an empty list.
TEST(ProteinResidueList, LowerCaseMemberWinsAndMustBeAnArray) {
    json::Object both;
    both.set("residues", json::Array{residue("A", 1.0, 2.0)});
    both.set("Residues", json::Array{residue("B", 3.0, 4.0), residue("C", 5.0, 6.0)});
    ASSERT_EQ(residue_list(both)->codes, std::vector<std::string>{"A"});

    EXPECT_EQ(residue_list(entry_with("Residues", json::Array{residue("B", 3.0, 4.0)}))->codes,
              std::vector<std::string>{"B"});

    json::Object wrong_type;
    wrong_type.set("residues", "ACD");
    wrong_type.set("Residues", json::Array{residue("B", 3.0, 4.0)});
    EXPECT_FALSE(residue_list(wrong_type).has_value());
    EXPECT_FALSE(residue_list(json::Object{}).has_value());
    EXPECT_FALSE(residue_list(json::Array{}).has_value());
    EXPECT_TRUE(residue_list(entry_with("residues", json::Array{}))->codes.empty());
}

}  // namespace
}  // namespace corvalith::protein
