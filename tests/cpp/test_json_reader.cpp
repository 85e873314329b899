// Tests of the JSON reader: the case table shared with the Python suite (diagnostics, values and
// the kinds numbers are stored as), and the string scanner's word-at-a-time fast path.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

namespace corvalith::json {
namespace {

using namespace std::string_literals;

// One document of the shared case table and what reading it gives: an error message, or the kind
// of the value and the value as the compact writer writes it.
struct Row {
    int line = 0;
    std::string input;
    std::string kind;
    std::string expected;
};

// A field of the table: %HH is one byte, %{N:piece%} is piece N times, the rest as written.
std::string decode_field(std::string_view field) {
    std::string out;
    std::size_t i = 0;
    const auto read_byte = [&](std::string& into) {
        const std::string hex(field.substr(i + 1, 2));
        into += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 3;
    };
    while (i < field.size()) {
        if (field[i] != '%') {
            out += field[i++];
        } else if (field.substr(i, 2) == "%{") {
            const std::size_t colon = field.find(':', i);
            const std::size_t close = field.find("%}", colon);
            const int times = std::stoi(std::string(field.substr(i + 2, colon - i - 2)));
            std::string piece;
            for (i = colon + 1; i < close;) {
                if (field[i] == '%') read_byte(piece);
                else piece += field[i++];
            }
            for (int n = 0; n < times; ++n) out += piece;
            i = close + 2;
        } else {
            read_byte(out);
        }
    }
    return out;
}

std::vector<Row> read_cases() {
    std::ifstream file(CORVALITH_TEST_DATA_DIR "/json_diagnostics.tsv", std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " CORVALITH_TEST_DATA_DIR "/json_diagnostics.tsv";
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first_tab = line.find('\t');
        const std::size_t second_tab = line.find('\t', first_tab + 1);
        EXPECT_NE(second_tab, std::string::npos) << "line " << number << " has fewer than three fields";
        if (second_tab == std::string::npos) continue;
        rows.push_back({number, decode_field(std::string_view(line).substr(0, first_tab)),
                        line.substr(first_tab + 1, second_tab - first_tab - 1),
                        decode_field(std::string_view(line).substr(second_tab + 1))});
    }
    return rows;
}

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "bool";
        case Kind::U64: return "u64";
        case Kind::I64: return "i64";
        case Kind::F64: return "f64";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "unknown";
}

// Failing rows are named by their line in the table.
void PrintTo(const Row& row, std::ostream* os) { *os << "json_diagnostics.tsv line " << row.line; }

class ReaderTable : public testing::TestWithParam<Row> {};

TEST_P(ReaderTable, ReportsTheExpectedOutcome) {
    const Row& row = GetParam();
    const ParseResult result = parse(row.input);
    if (row.kind == "error") {
        ASSERT_FALSE(result.ok) << "parsed as " << write_compact(result.value);
        EXPECT_EQ(result.error.message(), row.expected);
        return;
    }
    ASSERT_TRUE(result.ok) << result.error.message();
    EXPECT_EQ(kind_name(result.value.kind()), row.kind);
    // The shortest round-trip digits tell every double apart, -0.0 from 0.0 included.
    EXPECT_EQ(write_compact(result.value), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTable, testing::ValuesIn(read_cases()));

TEST(ReaderError, CarriesDescriptionLineAndColumnApart) {
    const ParseResult result = parse("[1,\n2 3]");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.description, "expected `,` or `]`");
    EXPECT_EQ(result.error.line, 2u);
    EXPECT_EQ(result.error.column, 3u);
    EXPECT_EQ(result.error.message(), "expected `,` or `]` at line 2 column 3");
}

// The scanner takes eight bytes at a time; a stop byte must be found at every offset of a word.
TEST(ReaderStrings, FindsEachStopByteAtEveryOffset) {
    for (int length = 0; length < 24; ++length) {
        const std::string run(static_cast<std::size_t>(length), 'a');
        const ParseResult plain = parse("\"" + run + "\"");
        ASSERT_TRUE(plain.ok);
        EXPECT_EQ(*plain.value.string_if(), run);

        const ParseResult escaped = parse("\"" + run + "\\n" + run + "\"");
        ASSERT_TRUE(escaped.ok);
        EXPECT_EQ(*escaped.value.string_if(), run + "\n" + run);

        const ParseResult control = parse("\"" + run + "\x1f" + run + "\"");
        ASSERT_FALSE(control.ok);
        EXPECT_EQ(control.error.column, static_cast<std::size_t>(length) + 2);

        const ParseResult unterminated = parse("\"" + run);
        ASSERT_FALSE(unterminated.ok);
        EXPECT_EQ(unterminated.error.message(),
                  "EOF while parsing a string at line 1 column " + std::to_string(length + 1));
    }
}

TEST(ReaderStrings, KeepsMultiByteCharactersAndBytesAboveControlRange) {
    const std::string text = "h\xc3\xa9llo w\xc3\xb6rld \xf0\x9f\x98\x80 \x7f \xe2\x80\xa8 end of a longer run";
    const ParseResult result = parse("[\"" + text + "\"]");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(*result.value.array_if()->at(0).string_if(), text);
}

TEST(ReaderStrings, DecodesKeysWithEscapes) {
    const ParseResult result = parse(R"({"a\u0000b":1,"tab\there":2})");
    ASSERT_TRUE(result.ok);
    const Object& object = *result.value.object_if();
    EXPECT_TRUE(object.contains("a\0b"s));
    EXPECT_TRUE(object.contains("tab\there"));
}

// Many documents through one process: each call starts clean, whatever the previous one left.
TEST(ReaderState, EachCallIsIndependent) {
    ASSERT_FALSE(parse("[1,[2,{\"a\":[3").ok);
    const ParseResult after = parse("[[4],{\"b\":5}]");
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(write_compact(after.value), "[[4],{\"b\":5}]");
}

// An array at the bottom of the stack sets its items aside in blocks: items on both sides of a
// block's edge, nested containers among them, and an error after many blocks come out as written.
TEST(ReaderArrays, LargeArraysKeepEveryItemInOrder) {
    for (const std::size_t count : {65535u, 65536u, 65537u, 3u * 65536u + 7u}) {
        std::string text = "[";
        std::string expected = "[";
        for (std::size_t i = 0; i < count; ++i) {
            const std::string item = i % 40000 == 1 ? "[" + std::to_string(i) + ",{\"k\":[" + std::to_string(i) + "]}]"
                                                    : std::to_string(i);
            text += (i ? "," : "") + item;
            expected += (i ? "," : "") + item;
        }
        expected += "]";
        const ParseResult whole = parse(text + "]");
        ASSERT_TRUE(whole.ok) << whole.error.message();
        EXPECT_EQ(write_compact(whole.value), expected);
        const ParseResult nested = parse("{\"a\":" + text + "],\"b\":1}");
        ASSERT_TRUE(nested.ok);
        EXPECT_EQ(write_compact(nested.value), "{\"a\":" + expected + ",\"b\":1}");
        EXPECT_FALSE(parse(text + ",]").ok);
    }
}

// Members are sorted by key, stable, the last of duplicate keys kept: below and above the size
// where the sort changes method.
TEST(ReaderObjects, SortsMembersAndKeepsTheLastDuplicate) {
    for (const int count : {1, 2, 31, 32, 33, 100}) {
        std::string text = "{";
        for (int i = count - 1; i >= 0; --i) {
            text += "\"k" + std::to_string(i % 10) + "\":" + std::to_string(i) + (i ? "," : "");
        }
        text += "}";
        const ParseResult result = parse(text);
        ASSERT_TRUE(result.ok) << result.error.message();
        // Keys k0..k9, each holding its last value in document order: the smallest i with that digit.
        std::string expected = "{";
        for (int digit = 0; digit < std::min(count, 10); ++digit) {
            expected += std::string(digit ? "," : "") + "\"k" + std::to_string(digit) + "\":" + std::to_string(digit);
        }
        expected += "}";
        EXPECT_EQ(write_compact(result.value), expected);
    }
}

}  // namespace
}  // namespace corvalith::json
