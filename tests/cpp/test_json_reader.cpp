// Tests of the JSON reader: the case table shared with the Python suite (diagnostics, values and
// the kinds numbers are stored as), and the string scanner's word-at-a-time fast path.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvalith::json
