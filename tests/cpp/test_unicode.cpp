// Lower-casing, trimming and UTF-8 validation of core/text, and parse_tier, which builds on them.
// The expected lower-case forms were produced by CPython 3.13's str.lower().
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/registry/tier.hpp"
#include "core/text/unicode.hpp"

namespace corvalith {
namespace {

struct Lowering {
    std::string_view input;
    std::string_view expected;
};

constexpr Lowering PYTHON_LOWERINGS[] = {
    // ASCII and Latin
    {"Fe", "fe"},
    {"HELLO, World! 123_@[`{", "hello, world! 123_@[`{"},
    {"\u00C0\u00C9\u00CE\u00D5\u00DC", "\u00E0\u00E9\u00EE\u00F5\u00FC"},
    {"\u01C5\u01C4\u01C6", "\u01C6\u01C6\u01C6"},
    {"\u1E9E", "\u00DF"},
    // the one-to-many mapping
    {"\u0130", "i\u0307"},
    {"\u0130STANBUL", "i\u0307stanbul"},
    // final sigma: preceded by a cased letter (case-ignorable ones skipped), not followed by one
    {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
    {"\u039F\u0394\u039F\u03A3 \u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2 \u03BF\u03B4\u03BF\u03C2"},
    {"\u03A3", "\u03C3"},
    {"\u0391\u03A3", "\u03B1\u03C2"},
    {"\u0391\u03A3\u0391", "\u03B1\u03C3\u03B1"},
    {"\u03A3\u03A3", "\u03C3\u03C2"},
    {"\u0391'\u03A3", "\u03B1'\u03C2"},
    {"\u0391\u03A3'", "\u03B1\u03C2'"},
    {"\u0391\u03A3'\u0391", "\u03B1\u03C3'\u03B1"},
    {"\u0391\u0301\u03A3", "\u03B1\u0301\u03C2"},
    {"\u0391\u03A3\u0301", "\u03B1\u03C2\u0301"},
    {"\u0391\u03A3\u0301\u0391", "\u03B1\u03C3\u0301\u03B1"},
    {"1\u03A3", "1\u03C3"},
    {"\u0391\u03A31", "\u03B1\u03C21"},
    {"\u0391.\u03A3", "\u03B1.\u03C2"},
    {"\u0391\u03A3.", "\u03B1\u03C2."},
    {" \u03A3", " \u03C3"},
    // U+02B0 is cased but also case-ignorable, so the rule skips it
    {"\u02B0\u03A3", "\u02B0\u03C3"},
    {"\u0391\u02B0\u03A3", "\u03B1\u02B0\u03C2"},
    {"\u0391\u03A3\u02B0", "\u03B1\u03C2\u02B0"},
    {"\u0391\u03A3\u02B0\u0392", "\u03B1\u03C3\u02B0\u03B2"},
    {"Fe\u2082O\u2083 \u03A3", "fe\u2082o\u2083 \u03C3"},
    {"\U0001E921\u03A3", "\U0001E943\u03C2"},
    // other scripts
    {"\u0386\u0388", "\u03AC\u03AD"},
    {"\u13A0\u13A1\u13F4", "\uAB70\uAB71\u13FC"},
    {"\u13F0", "\u13F8"},
    {"\u1C90\u1C91\u1C92", "\u10D0\u10D1\u10D2"},
    {"\u10A0\u10A1", "\u2D00\u2D01"},
    {"\u212A\u212B\u2126", "k\u00E5\u03C9"},
    {"\u2160\u216B", "\u2170\u217B"},
    {"\u24B6\u24CF", "\u24D0\u24E9"},
    {"\U00010400\U00010427", "\U00010428\U0001044F"},
    {"\U0001E900", "\U0001E922"},
    {"", ""},
};

TEST(ToLower, MatchesPythonStrLower) {
    for (const Lowering& row : PYTHON_LOWERINGS) {
        EXPECT_EQ(text::to_lower(row.input), row.expected) << "input: " << row.input;
    }
}

TEST(ToLower, KeepsInvalidBytesAndTreatsThemAsUncased) {
    EXPECT_EQ(text::to_lower("\xFF" "A\xC0"), "\xFF" "a\xC0");
    EXPECT_EQ(text::to_lower("\xE2\x82" "\u00C9"), "\xE2\x82" "\u00E9");
    // An invalid byte before a sigma is not cased, one after it does not hide the end of the word.
    EXPECT_EQ(text::to_lower("\xFF\u03A3"), "\xFF\u03C3");
    EXPECT_EQ(text::to_lower("\u0391\u03A3\xFF"), "\u03B1\u03C2\xFF");
}

TEST(ToLower, KeepsEmbeddedNul) {
    const std::string input("A\0B\u00C9", 5);
    EXPECT_EQ(text::to_lower(input), std::string("a\0b\u00E9", 5));
}

struct Trimming {
    std::string_view input;
    std::string_view expected;
};

constexpr Trimming TRIMMINGS[] = {
    {"  Fe  ", "Fe"},
    {"\t\n\v\f\rFe\r\n", "Fe"},
    {"\u0085\u00A0\u1680Fe\u2000\u200A", "Fe"},
    {"\u2028\u2029\u202F\u205F\u3000Fe\u3000", "Fe"},
    {" a b ", "a b"},
    {"   ", ""},
    {"", ""},
    // not White_Space: zero width space, Mongolian vowel separator, information separators
    {"\u200BFe\u200B", "\u200BFe\u200B"},
    {"\u180EFe", "\u180EFe"},
    {"\x1C" "Fe\x1F", "\x1C" "Fe\x1F"},
    // invalid bytes are not blanks, even when they are the tail of a blank's encoding
    {"Fe\xA0", "Fe\xA0"},
    {"Fe \x80\x80", "Fe \x80\x80"},
    {"\xE3\x80 Fe", "\xE3\x80 Fe"},
    {"\xE2\x80\x80\x80", "\x80"},
};

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    for (const Trimming& row : TRIMMINGS) {
        EXPECT_EQ(text::trim(row.input), row.expected) << "input: " << row.input;
    }
}

struct Validity {
    std::string_view bytes;
    bool valid;
};

constexpr Validity VALIDITIES[] = {
    {"", true},
    {"Fe", true},
    {"\u00E9\u20AC\U0001F600", true},
    {"\xF4\x8F\xBF\xBF", true},
    {"\xEF\xBF\xBF", true},
    {"\x80", false},
    {"\xC0\x80", false},
    {"\xC1\xBF", false},
    {"\xE0\x9F\xBF", false},
    {"\xF0\x8F\xBF\xBF", false},
    {"\xED\xA0\x80", false},
    {"\xED\xBF\xBF", false},
    {"\xF4\x90\x80\x80", false},
    {"\xF5\x80\x80\x80", false},
    {"\xFF", false},
    {"\xE2\x82", false},
    {"a\xC3", false},
    {"\xC3" "a", false},
};

TEST(IsValidUtf8, AcceptsOnlyWellFormedText) {
    for (const Validity& row : VALIDITIES) {
        EXPECT_EQ(text::is_valid_utf8(row.bytes), row.valid) << "bytes: " << row.bytes;
    }
    EXPECT_TRUE(text::is_valid_utf8(std::string_view("a\0b", 3)));
}

struct TierReading {
    std::string_view text;
    std::optional<Tier> tier;
};

const TierReading TIER_READINGS[] = {
    {"atom", Tier::atom},
    {"atoms", Tier::atom},
    {"atomss", Tier::atom},
    {"Atoms", Tier::atom},
    {"Alloys", Tier::alloy},
    {"ALLOYS", Tier::alloy},
    {"Proteins", Tier::protein},
    {"cell_components", Tier::cell_component},
    {"cells", Tier::cell},
    {"AMINO_ACIDS", Tier::amino_acid},
    {"Nucleic_AcidS", Tier::nucleic_acid},
    {"subatomic", Tier::subatomic},
    {"subatomics", Tier::subatomic},
    {"subatom", Tier::subatomic},
    {"Subatom", Tier::subatomic},
    {"subatoms", Tier::subatomic},
    {"biomaterial", Tier::biomaterial},
    {"sss", std::nullopt},
    {"s", std::nullopt},
    {"", std::nullopt},
    {" atom", std::nullopt},
    {"atom ", std::nullopt},
    {"atoms ", std::nullopt},
    {"nonsense", std::nullopt},
    {"subatomi", std::nullopt},
    {"ato", std::nullopt},
    {"atom\xFF", std::nullopt},
    // full lower-casing, not a fold: U+0130 becomes two code points, long s stays itself
    {"CERAM\u0130C", std::nullopt},
    {"atom\u017F", std::nullopt},
    {"\uFF41tom", std::nullopt},
};

TEST(ParseTier, ReadsTierNamesLeniently) {
    for (const TierReading& row : TIER_READINGS) {
        EXPECT_EQ(parse_tier(row.text), row.tier) << "text: '" << row.text << "'";
    }
}

TEST(ParseTier, ReadsEveryTierName) {
    for (std::size_t index = 0; index < TIER_COUNT; ++index) {
        EXPECT_EQ(parse_tier(TIER_NAMES[index]), static_cast<Tier>(index));
    }
}

}  // namespace
}  // namespace corvalith
