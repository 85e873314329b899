// Tests of the JSON reader: its reference table of diagnostics and values (every row), the kinds
// numbers are stored as, and the string scanner's word-at-a-time fast path.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

namespace corvalith::json {
namespace {

using namespace std::string_literals;

// One document and what reading it gives: a full error message, or a value of a kind.
struct Row {
    std::string input;
    std::string message;  // empty when the document parses
    Kind kind = Kind::Null;
    Value value;
};

Row error(std::string input, std::string message) { return Row{std::move(input), std::move(message), Kind::Null, Value()}; }
Row ok(std::string input, Kind kind, Value value) { return Row{std::move(input), "", kind, std::move(value)}; }

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

Value array(Array elements) { return Value(std::move(elements)); }
Value object(std::vector<Member> members) { return Value(Object::from_members(std::move(members))); }

Value nested_arrays(int depth) {
    Value value = array({});
    for (int level = 1; level < depth; ++level) value = array({std::move(value)});
    return value;
}

Value nested_objects(int depth) {
    Value value(nullptr);
    for (int level = 0; level < depth; ++level) value = object({{"a", std::move(value)}});
    return value;
}

// Short, printable names for failing rows.
void PrintTo(const Row& row, std::ostream* os) {
    *os << '"';
    for (std::size_t i = 0; i < row.input.size() && i < 48; ++i) {
        const auto byte = static_cast<unsigned char>(row.input[i]);
        if (byte < 0x20 || byte >= 0x7F) {
            static constexpr char HEX[] = "0123456789abcdef";
            *os << "\\x" << HEX[byte >> 4] << HEX[byte & 0xF];
        } else {
            *os << row.input[i];
        }
    }
    *os << (row.input.size() > 48 ? "...\"" : "\"");
}

// The reader's reference table, row for row.
std::vector<Row> reference_rows() {
    return {
        error(""s, "EOF while parsing a value at line 1 column 0"),
        error("   "s, "EOF while parsing a value at line 1 column 3"),
        error("\n\n"s, "EOF while parsing a value at line 3 column 0"),
        error("\357\273\277{}"s, "expected value at line 1 column 1"),
        error("\357\273\277"s, "expected value at line 1 column 1"),
        error(" \357\273\2771"s, "expected value at line 1 column 2"),
        error("\302\2401"s, "expected value at line 1 column 1"),
        error("\000"s, "expected value at line 1 column 1"),
        ok("true"s, Kind::Bool, Value(true)),
        ok("false"s, Kind::Bool, Value(false)),
        ok("null"s, Kind::Null, Value(nullptr)),
        error("tru"s, "EOF while parsing a value at line 1 column 3"),
        error("nul"s, "EOF while parsing a value at line 1 column 3"),
        error("fals"s, "EOF while parsing a value at line 1 column 4"),
        error("trux"s, "expected ident at line 1 column 4"),
        error("truex"s, "trailing characters at line 1 column 5"),
        error("nulL"s, "expected ident at line 1 column 4"),
        error("True"s, "expected value at line 1 column 1"),
        error("NaN"s, "expected value at line 1 column 1"),
        error("-Infinity"s, "invalid number at line 1 column 2"),
        error("undefined"s, "expected value at line 1 column 1"),
        error("n"s, "EOF while parsing a value at line 1 column 1"),
        ok(" true "s, Kind::Bool, Value(true)),
        ok("0"s, Kind::U64, Value(0ULL)),
        ok("-0"s, Kind::F64, Value(-0.0)),
        ok("-0.0"s, Kind::F64, Value(-0.0)),
        ok("0.0"s, Kind::F64, Value(0.0)),
        ok("1"s, Kind::U64, Value(1ULL)),
        ok("-1"s, Kind::I64, Value(std::int64_t{-1})),
        error("01"s, "invalid number at line 1 column 2"),
        error("-01"s, "invalid number at line 1 column 3"),
        error("00"s, "invalid number at line 1 column 2"),
        error("1."s, "EOF while parsing a value at line 1 column 2"),
        error(".5"s, "expected value at line 1 column 1"),
        error("+1"s, "expected value at line 1 column 1"),
        error("-"s, "EOF while parsing a value at line 1 column 1"),
        error("1e"s, "EOF while parsing a value at line 1 column 2"),
        error("1e+"s, "EOF while parsing a value at line 1 column 3"),
        error("1e-"s, "EOF while parsing a value at line 1 column 3"),
        ok("1E5"s, Kind::F64, Value(100000.0)),
        ok("1e5"s, Kind::F64, Value(100000.0)),
        ok("1.5e3"s, Kind::F64, Value(1500.0)),
        error("1e400"s, "number out of range at line 1 column 5"),
        error("-1e400"s, "number out of range at line 1 column 6"),
        ok("1e-400"s, Kind::F64, Value(0.0)),
        ok("-1e-400"s, Kind::F64, Value(-0.0)),
        error("1e309"s, "number out of range at line 1 column 5"),
        ok("1.7976931348623157e308"s, Kind::F64, Value(1.7976931348623157e+308)),
        error("1.7976931348623159e308"s, "number out of range at line 1 column 22"),
        ok("18446744073709551615"s, Kind::U64, Value(18446744073709551615ULL)),
        ok("18446744073709551616"s, Kind::F64, Value(1.8446744073709552e+19)),
        ok("9223372036854775807"s, Kind::U64, Value(9223372036854775807ULL)),
        ok("-9223372036854775808"s, Kind::I64, Value(std::numeric_limits<std::int64_t>::min())),
        ok("-9223372036854775809"s, Kind::F64, Value(-9.223372036854776e+18)),
        ok("123456789012345678901234567890"s, Kind::F64, Value(1.2345678901234568e+29)),
        error(std::string(400, '1'), "number out of range at line 1 column 400"),
        error("0x10"s, "trailing characters at line 1 column 2"),
        ok("1 "s, Kind::U64, Value(1ULL)),
        error("1 2"s, "trailing characters at line 1 column 3"),
        error("[01]"s, "invalid number at line 1 column 3"),
        error("[-]"s, "invalid number at line 1 column 3"),
        ok("\"\""s, Kind::String, Value(""s)),
        ok("\"abc\""s, Kind::String, Value("abc"s)),
        error("\"abc"s, "EOF while parsing a string at line 1 column 4"),
        error("\""s, "EOF while parsing a string at line 1 column 1"),
        error("\"\\"s, "EOF while parsing a string at line 1 column 2"),
        error("\"\\x\""s, "invalid escape at line 1 column 3"),
        error("\"\\a\""s, "invalid escape at line 1 column 3"),
        ok("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\""s, Kind::String, Value("\"\\/\010\014\n\r\t"s)),
        error("\"\\u12"s, "EOF while parsing a string at line 1 column 5"),
        error("\"\\u12\""s, "EOF while parsing a string at line 1 column 6"),
        ok("\"\\u00E9\""s, Kind::String, Value("é"s)),
        ok("\"\\u0000\""s, Kind::String, Value("\000"s)),
        ok("\"\\uD834\\uDD1E\""s, Kind::String, Value("𝄞"s)),
        error("\"\\ud800\""s, "unexpected end of hex escape at line 1 column 8"),
        error("\"\\ud800\\u0041\""s, "lone leading surrogate in hex escape at line 1 column 13"),
        error("\"\\udc00\""s, "lone leading surrogate in hex escape at line 1 column 7"),
        error("\"\\ud800x\""s, "unexpected end of hex escape at line 1 column 8"),
        error("\"\\ud800"s, "EOF while parsing a string at line 1 column 7"),
        error("\"\\ud800\\"s, "EOF while parsing a string at line 1 column 8"),
        error("\"a\000b\""s, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"),
        error("\"a\001b\""s, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"),
        error("\"a\tb\""s, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"),
        error("\"\037\""s, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"),
        ok("\"\177\""s, Kind::String, Value("\177"s)),
        ok("\"é\""s, Kind::String, Value("é"s)),
        ok("\"😀\""s, Kind::String, Value("😀"s)),
        ok("\"\342\200\250\""s, Kind::String, Value("\342\200\250"s)),
        ok("[]"s, Kind::Array, array({})),
        error("["s, "EOF while parsing a list at line 1 column 1"),
        error("[1"s, "EOF while parsing a list at line 1 column 2"),
        error("[1,"s, "EOF while parsing a value at line 1 column 3"),
        error("[1,]"s, "trailing comma at line 1 column 4"),
        error("[1 , ]"s, "trailing comma at line 1 column 6"),
        error("[1 2]"s, "expected `,` or `]` at line 1 column 4"),
        error("[,1]"s, "expected value at line 1 column 2"),
        error("[1}"s, "expected `,` or `]` at line 1 column 3"),
        error("[}"s, "expected value at line 1 column 2"),
        error("[1]]"s, "trailing characters at line 1 column 4"),
        error("[[1,]]"s, "trailing comma at line 1 column 5"),
        error("]"s, "expected value at line 1 column 1"),
        error("[] x"s, "trailing characters at line 1 column 4"),
        ok("{}"s, Kind::Object, object({})),
        error("{"s, "EOF while parsing an object at line 1 column 1"),
        error("{\"a"s, "EOF while parsing a string at line 1 column 3"),
        error("{\"a\""s, "EOF while parsing an object at line 1 column 4"),
        error("{\"a\":1,"s, "EOF while parsing a value at line 1 column 7"),
        error("{\"a\":1,}"s, "trailing comma at line 1 column 8"),
        error("{\"a\":1 , }"s, "trailing comma at line 1 column 10"),
        error("{\"a\" 1}"s, "expected `:` at line 1 column 6"),
        error("{\"a\"}"s, "expected `:` at line 1 column 5"),
        error("{\"a\",1}"s, "expected `:` at line 1 column 5"),
        error("{\"a\"::1}"s, "expected value at line 1 column 6"),
        error("{\"a\":}"s, "expected value at line 1 column 6"),
        error("{\"a\":1 \"b\":2}"s, "expected `,` or `}` at line 1 column 8"),
        error("{\"a\":1]"s, "expected `,` or `}` at line 1 column 7"),
        error("{1:2}"s, "key must be a string at line 1 column 2"),
        error("{null:1}"s, "key must be a string at line 1 column 2"),
        error("{'a':1}"s, "key must be a string at line 1 column 2"),
        error("{]"s, "key must be a string at line 1 column 2"),
        error("{\"a\":1,,\"b\":2}"s, "key must be a string at line 1 column 8"),
        error("{\"a\":1,2:3}"s, "key must be a string at line 1 column 8"),
        ok("{\"a\":1,\"a\":2}"s, Kind::Object, object({{"a", Value(2ULL)}})),
        ok("{\"b\":1,\"a\":2}"s, Kind::Object, object({{"a", Value(2ULL)}, {"b", Value(1ULL)}})),
        error("{}}"s, "trailing characters at line 1 column 3"),
        ok("{\"a\":{\"b\":[1,{\"c\":null}]}}"s, Kind::Object, object({{"a", object({{"b", array({Value(1ULL), object({{"c", Value(nullptr)}})})}})}})),
        error("{}x"s, "trailing characters at line 1 column 3"),
        error("\"a\"\"b\""s, "trailing characters at line 1 column 4"),
        error("1\000"s, "trailing characters at line 1 column 2"),
        error("[1,\n2,\n]"s, "trailing comma at line 3 column 1"),
        error("[\n  1,\n  x\n]"s, "expected value at line 3 column 3"),
        error("[1,\r\n2 3]"s, "expected `,` or `]` at line 2 column 3"),
        error("[1,\n"s, "EOF while parsing a value at line 2 column 0"),
        error("[1\r\n"s, "EOF while parsing a list at line 2 column 0"),
        error("[\"é\", x]"s, "expected value at line 1 column 8"),
        error("[\n1e999]"s, "number out of range at line 2 column 5"),
        error("{}\n\n  x"s, "trailing characters at line 3 column 3"),
        error("\"abc\\n\ndef"s, "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"),
        ok(repeat("[", 127) + repeat("]", 127), Kind::Array, nested_arrays(127)),
        error(repeat("[", 128) + repeat("]", 128), "recursion limit exceeded at line 1 column 128"),
        ok(repeat("{\"a\":", 127) + "null" + repeat("}", 127), Kind::Object, nested_objects(127)),
        error(repeat("{\"a\":", 128) + "null" + repeat("}", 128), "recursion limit exceeded at line 1 column 636"),
        error(repeat("[", 128), "recursion limit exceeded at line 1 column 128"),
        error(repeat("[", 127), "EOF while parsing a list at line 1 column 127"),
        error(repeat("[", 100000), "recursion limit exceeded at line 1 column 128"),
        error("falsy"s, "expected ident at line 1 column 5"),
        error("tru\n"s, "expected ident at line 2 column 0"),
        error("[truex]"s, "expected `,` or `]` at line 1 column 6"),
        ok("100e-2"s, Kind::F64, Value(1.0)),
        ok("1e-7"s, Kind::F64, Value(1e-07)),
        ok("-1.0"s, Kind::F64, Value(-1.0)),
        ok("1\r\n"s, Kind::U64, Value(1ULL)),
        error("{\"a\":[1,2}"s, "expected `,` or `]` at line 1 column 10"),
        error("[1,2,3"s, "EOF while parsing a list at line 1 column 6"),
    };
}

// Cases the reference table leaves out: number syntax and range at their edges, escapes
// broken in other ways, and where the reader stops.
std::vector<Row> further_rows() {
    return {
        // Numbers.
        ok("1e+3"s, Kind::F64, Value(1000.0)),
        ok("2.5E-3"s, Kind::F64, Value(0.0025)),
        ok("0.1"s, Kind::F64, Value(0.1)),
        ok("-0e5"s, Kind::F64, Value(-0.0)),
        ok("5e-324"s, Kind::F64, Value(5e-324)),
        ok("2e-324"s, Kind::F64, Value(0.0)),
        ok("2.2250738585072011e-308"s, Kind::F64, Value(2.2250738585072009e-308)),
        ok("0e99999999999999999999"s, Kind::F64, Value(0.0)),
        ok("1e-99999999999999999999"s, Kind::F64, Value(0.0)),
        ok("-1e-99999999999999999999"s, Kind::F64, Value(-0.0)),
        ok("0." + std::string(400, '0') + "1e401", Kind::F64, Value(1.0)),
        ok("1" + std::string(400, '0') + "e-400", Kind::F64, Value(1.0)),
        ok("9007199254740993"s, Kind::U64, Value(9007199254740993ULL)),
        ok("9007199254740993.0"s, Kind::F64, Value(9007199254740992.0)),
        ok("-9223372036854775807"s, Kind::I64, Value(std::int64_t{-9223372036854775807})),
        ok("99999999999999999999"s, Kind::F64, Value(1e20)),
        ok("-18446744073709551616"s, Kind::F64, Value(-18446744073709551616.0)),
        ok("[-1,0,1]"s, Kind::Array, array({Value(std::int64_t{-1}), Value(0ULL), Value(1ULL)})),
        error("1e99999999999999999999"s, "number out of range at line 1 column 22"),
        error("-" + std::string(400, '9') + ".5", "number out of range at line 1 column 403"),
        error("[1e400,"s, "number out of range at line 1 column 6"),
        error("1.x"s, "invalid number at line 1 column 3"),
        error("1.e5"s, "invalid number at line 1 column 3"),
        error("1ex"s, "invalid number at line 1 column 3"),
        error("1e+x"s, "invalid number at line 1 column 4"),
        error("-a"s, "invalid number at line 1 column 2"),
        error("- 1"s, "invalid number at line 1 column 2"),
        error("-\n"s, "invalid number at line 2 column 0"),
        error("1e5.5"s, "trailing characters at line 1 column 4"),
        error("2.5.1"s, "trailing characters at line 1 column 4"),
        error("[1.]"s, "invalid number at line 1 column 4"),
        // Escapes.
        error("\"\\u12x4\""s, "invalid escape at line 1 column 7"),
        error("\"\\u12\n4\""s, "invalid escape at line 2 column 1"),
        error("\"\\ud800\\n\""s, "unexpected end of hex escape at line 1 column 9"),
        error("\"\\ud800\\ud800\""s, "lone leading surrogate in hex escape at line 1 column 13"),
        error("\"\\ud800\\udbff\""s, "lone leading surrogate in hex escape at line 1 column 13"),
        error("\"\\ud800\\u12\""s, "EOF while parsing a string at line 1 column 12"),
        error("\"\\ud800\\uzzzz\""s, "invalid escape at line 1 column 13"),
        error("\"\\ud800\n"s, "unexpected end of hex escape at line 2 column 0"),
        ok("\"\\udbff\\udfff\""s, Kind::String, Value("\364\217\277\277"s)),
        ok("\"\\u0041\\u00e9\\u20AC\\ud83d\\ude00\""s, Kind::String, Value("Aé€😀"s)),
        ok("\"\\uFFFF\""s, Kind::String, Value("\357\277\277"s)),
        // Objects and where the reader stops.
        error("{\"a\":1"s, "EOF while parsing an object at line 1 column 6"),
        error("{\"a\":"s, "EOF while parsing a value at line 1 column 5"),
        error("{,}"s, "key must be a string at line 1 column 2"),
        error("[1,,2]"s, "expected value at line 1 column 4"),
        error("[\"a\"\n,]"s, "trailing comma at line 2 column 2"),
        ok("\t[ 1 ,\r\n{ \"b\" : [ ] , \"a\" : { } } ]\n"s, Kind::Array,
           array({Value(1ULL), object({{"a", object({})}, {"b", array({})}})})),
        ok("{\"k\":[1],\"k\":{\"x\":true},\"j\":null}"s, Kind::Object,
           object({{"j", Value(nullptr)}, {"k", object({{"x", Value(true)}})}})),
        ok("[" + repeat("{\"a\":[", 63) + "1" + repeat("]}", 63) + "]", Kind::Array,
           [] {
               Value value(1ULL);
               for (int level = 0; level < 63; ++level) value = object({{"a", array({std::move(value)})}});
               return array({std::move(value)});
           }()),
        error("[" + repeat("{\"a\":[", 63) + "{}" + repeat("]}", 63) + "]",
              "recursion limit exceeded at line 1 column " + std::to_string(1 + 63 * 6 + 1)),
    };
}

class ReaderTable : public testing::TestWithParam<Row> {};

TEST_P(ReaderTable, ReportsTheExpectedOutcome) {
    const Row& row = GetParam();
    const ParseResult result = parse(row.input);
    if (!row.message.empty()) {
        ASSERT_FALSE(result.ok) << "parsed as " << write_compact(result.value);
        EXPECT_EQ(result.error.message(), row.message);
        return;
    }
    ASSERT_TRUE(result.ok) << result.error.message();
    EXPECT_EQ(result.value.kind(), row.kind);
    EXPECT_TRUE(result.value == row.value) << write_compact(result.value);
    // Equality of doubles cannot tell -0.0 from 0.0, nor check the bits are exactly the same.
    if (row.kind == Kind::F64) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*result.value.f64_if()), std::bit_cast<std::uint64_t>(*row.value.f64_if()));
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ReaderTable, testing::ValuesIn(reference_rows()));
INSTANTIATE_TEST_SUITE_P(Further, ReaderTable, testing::ValuesIn(further_rows()));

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
