// The JSON reader: one document of UTF-8 text into a json::Value, or the first problem met with
// its line and column. Positions count bytes consumed: a byte that is the problem is included,
// so the column of an unexpected byte is its own column and the end of input points past the
// last byte.
#include "core/json/reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text/utf8.hpp"

namespace corvalith::json {

namespace {

// The descriptions the reader can report, in one place.
namespace problem {
constexpr std::string_view EOF_IN_LIST = "EOF while parsing a list";
constexpr std::string_view EOF_IN_OBJECT = "EOF while parsing an object";
constexpr std::string_view EOF_IN_STRING = "EOF while parsing a string";
constexpr std::string_view EOF_IN_VALUE = "EOF while parsing a value";
constexpr std::string_view EXPECTED_COLON = "expected `:`";
constexpr std::string_view EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
constexpr std::string_view EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
constexpr std::string_view EXPECTED_IDENT = "expected ident";
constexpr std::string_view EXPECTED_VALUE = "expected value";
constexpr std::string_view INVALID_ESCAPE = "invalid escape";
constexpr std::string_view INVALID_NUMBER = "invalid number";
constexpr std::string_view NUMBER_OUT_OF_RANGE = "number out of range";
constexpr std::string_view CONTROL_CHARACTER = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view KEY_MUST_BE_A_STRING = "key must be a string";
constexpr std::string_view LONE_LEADING_SURROGATE = "lone leading surrogate in hex escape";
constexpr std::string_view TRAILING_COMMA = "trailing comma";
constexpr std::string_view TRAILING_CHARACTERS = "trailing characters";
constexpr std::string_view UNEXPECTED_END_OF_HEX_ESCAPE = "unexpected end of hex escape";
constexpr std::string_view RECURSION_LIMIT_EXCEEDED = "recursion limit exceeded";
}  // namespace problem

// Arrays and objects may nest this deep; one more opening bracket is an error.
constexpr int MAX_DEPTH = 127;
// The items of an array at the bottom of the stack are set aside in blocks of this many.
constexpr std::size_t ITEM_BLOCK = std::size_t{1} << 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Bytes that end a run of string content copied as it is.
constexpr std::array<bool, 256> STRING_RUN_END = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) table[byte] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

constexpr std::uint64_t EVERY_BYTE_1 = 0x0101010101010101ULL;
constexpr std::uint64_t EVERY_BYTE_HIGH_BIT = 0x8080808080808080ULL;

// Whether any of the eight bytes of the word is below `limit` (limit <= 0x80). The test is exact
// for the word as a whole, whatever the byte order, which is all the caller needs.
constexpr bool has_byte_below(std::uint64_t word, std::uint8_t limit) {
    return ((word - EVERY_BYTE_1 * limit) & ~word & EVERY_BYTE_HIGH_BIT) != 0;
}

constexpr bool has_byte(std::uint64_t word, char byte) {
    return has_byte_below(word ^ (EVERY_BYTE_1 * static_cast<std::uint8_t>(byte)), 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// For a number the double conversion reported out of range (valid JSON number syntax): true
// when it is too large, false when it is too small. Only the decimal exponent of its first
// significant digit matters, since every such number lies far from 1.
bool exceeds_double_range(std::string_view number) {
    std::size_t i = number[0] == '-' ? 1 : 0;
    std::int64_t integer_digits = 0;
    std::int64_t digits_seen = 0;
    std::int64_t first_significant = -1;
    bool in_fraction = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            in_fraction = true;
            continue;
        }
        if (first_significant < 0 && number[i] != '0') first_significant = digits_seen;
        ++digits_seen;
        if (!in_fraction) ++integer_digits;
    }
    // Saturating far beyond any double's exponent keeps the sum below overflow.
    constexpr std::int64_t EXPONENT_CAP = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    bool negative_exponent = false;
    if (i < number.size()) {
        ++i;
        if (number[i] == '+' || number[i] == '-') negative_exponent = number[i++] == '-';
        for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), EXPONENT_CAP);
    }
    if (negative_exponent) exponent = -exponent;
    return integer_digits - first_significant - 1 + exponent >= 0;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParseResult run() {
        Value document;
        if (!parse_value(document, 0)) return {false, Value(), std::move(error_)};
        if (skip_blanks()) {
            fail_at_next(problem::TRAILING_CHARACTERS);
            return {false, Value(), std::move(error_)};
        }
        return {true, std::move(document), ParseError{}};
    }

private:
    // Every step returns false once it has recorded the problem; the first problem ends the parse.
    bool parse_value(Value& out, int depth) {
        if (!skip_blanks()) return fail_at_next(problem::EOF_IN_VALUE);
        switch (text_[pos_]) {
            case 'n': return parse_literal("null", Value(nullptr), out);
            case 't': return parse_literal("true", Value(true), out);
            case 'f': return parse_literal("false", Value(false), out);
            case '"': {
                ++pos_;
                std::string text;
                if (!parse_string(text)) return false;
                out = Value(std::move(text));
                return true;
            }
            case '[':
                if (depth == MAX_DEPTH) return fail_at_next(problem::RECURSION_LIMIT_EXCEEDED);
                return parse_array(out, depth + 1);
            case '{':
                if (depth == MAX_DEPTH) return fail_at_next(problem::RECURSION_LIMIT_EXCEEDED);
                return parse_object(out, depth + 1);
            default:
                if (text_[pos_] == '-' || is_digit(text_[pos_])) return parse_number(out);
                return fail_at_next(problem::EXPECTED_VALUE);
        }
    }

    bool parse_literal(std::string_view word, Value value, Value& out) {
        ++pos_;  // the first letter chose the word
        for (char expected : word.substr(1)) {
            if (at_end()) return fail(problem::EOF_IN_VALUE, pos_);
            if (text_[pos_++] != expected) return fail(problem::EXPECTED_IDENT, pos_);
        }
        out = std::move(value);
        return true;
    }

    bool parse_array(Value& out, int depth) {
        ++pos_;
        const std::size_t base = elements_.size();
        // An array alone on the stack (a document that is one big array) sets its items aside in
        // blocks instead of growing the stack: a growing stack holds its old and its new buffer
        // at once, while the blocks are moved into the array one by one, each freed once moved.
        std::vector<Array> blocks;
        for (bool first = true;; first = false) {
            if (!skip_blanks()) return fail_at_next(problem::EOF_IN_LIST);
            if (text_[pos_] == ']') break;
            if (!first && !skip_separator(problem::EXPECTED_LIST_COMMA_OR_END, ']')) return false;
            // Parsed into a local: nested arrays grow the shared stack and may move its elements.
            Value element;
            if (!parse_value(element, depth)) return false;
            if (base == 0 && elements_.size() == ITEM_BLOCK) {
                blocks.push_back(std::exchange(elements_, {}));
                elements_.reserve(ITEM_BLOCK);
            }
            elements_.push_back(std::move(element));
        }
        ++pos_;
        std::size_t count = elements_.size() - base;
        for (const Array& block : blocks) count += block.size();
        Array array;
        array.reserve(count);
        for (Array& block : blocks) {
            std::move(block.begin(), block.end(), std::back_inserter(array));
            Array().swap(block);
        }
        std::move(elements_.begin() + static_cast<std::ptrdiff_t>(base), elements_.end(), std::back_inserter(array));
        elements_.resize(base);
        out = Value(std::move(array));
        return true;
    }

    bool parse_object(Value& out, int depth) {
        ++pos_;
        const std::size_t base = members_.size();
        for (bool first = true;; first = false) {
            if (!skip_blanks()) return fail_at_next(problem::EOF_IN_OBJECT);
            if (text_[pos_] == '}') break;
            if (!first && !skip_separator(problem::EXPECTED_OBJECT_COMMA_OR_END, '}')) return false;
            if (text_[pos_] != '"') return fail_at_next(problem::KEY_MUST_BE_A_STRING);
            ++pos_;
            Member member;
            if (!parse_string(member.key)) return false;
            if (!skip_blanks()) return fail_at_next(problem::EOF_IN_OBJECT);
            if (text_[pos_] != ':') return fail_at_next(problem::EXPECTED_COLON);
            ++pos_;
            if (!parse_value(member.value, depth)) return false;
            members_.push_back(std::move(member));
        }
        ++pos_;
        Object object = Object::from_members(std::span<Member>(members_).subspan(base));
        members_.resize(base);
        out = Value(std::move(object));
        return true;
    }

    // Between two items: the comma, then something that is neither the end nor the closing bracket.
    bool skip_separator(std::string_view missing_comma, char closing) {
        if (text_[pos_] != ',') return fail_at_next(missing_comma);
        ++pos_;
        if (!skip_blanks()) return fail_at_next(problem::EOF_IN_VALUE);
        if (text_[pos_] == closing) return fail_at_next(problem::TRAILING_COMMA);
        return true;
    }

    // After the opening quote. Runs without escapes are copied whole; a string without any
    // escape is taken straight from the text.
    bool parse_string(std::string& out) {
        std::size_t run = pos_;
        skip_string_run();
        if (!at_end() && text_[pos_] == '"') {
            out.assign(text_.data() + run, pos_ - run);
            ++pos_;
            return true;
        }
        scratch_.clear();
        for (;;) {
            scratch_.append(text_.data() + run, pos_ - run);
            if (at_end()) return fail(problem::EOF_IN_STRING, pos_);
            const char byte = text_[pos_++];
            if (byte == '"') break;
            if (byte != '\\') return fail(problem::CONTROL_CHARACTER, pos_);
            if (!parse_escape(scratch_)) return false;
            run = pos_;
            skip_string_run();
        }
        out = scratch_;
        return true;
    }

    void skip_string_run() {
        // Eight bytes at a time while none of them ends the run, then byte by byte.
        while (text_.size() - pos_ >= sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, text_.data() + pos_, sizeof word);
            if (has_byte_below(word, 0x20) || has_byte(word, '"') || has_byte(word, '\\')) break;
            pos_ += sizeof word;
        }
        while (!at_end() && !STRING_RUN_END[static_cast<unsigned char>(text_[pos_])]) ++pos_;
    }

    // After the backslash.
    bool parse_escape(std::string& out) {
        if (at_end()) return fail(problem::EOF_IN_STRING, pos_);
        switch (text_[pos_++]) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': return parse_unicode_escape(out);
            default: return fail(problem::INVALID_ESCAPE, pos_);
        }
    }

    // After "\u". A high surrogate must be followed at once by an escaped low surrogate.
    bool parse_unicode_escape(std::string& out) {
        std::uint32_t unit = 0;
        if (!parse_hex4(unit)) return false;
        if (is_low_surrogate(unit)) return fail(problem::LONE_LEADING_SURROGATE, pos_);
        if (!is_high_surrogate(unit)) {
            text::append_utf8(out, unit);
            return true;
        }
        for (char expected : {'\\', 'u'}) {
            if (at_end()) return fail(problem::EOF_IN_STRING, pos_);
            if (text_[pos_++] != expected) return fail(problem::UNEXPECTED_END_OF_HEX_ESCAPE, pos_);
        }
        std::uint32_t low = 0;
        if (!parse_hex4(low)) return false;
        if (!is_low_surrogate(low)) return fail(problem::LONE_LEADING_SURROGATE, pos_);
        text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        return true;
    }

    // Four bytes are taken as a group: too few left is the end of the string; otherwise the
    // first byte that is not a hex digit (a closing quote included) is the problem.
    bool parse_hex4(std::uint32_t& out) {
        if (text_.size() - pos_ < 4) return fail(problem::EOF_IN_STRING, text_.size());
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit(text_[pos_++]);
            if (digit < 0) return fail(problem::INVALID_ESCAPE, pos_);
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        out = unit;
        return true;
    }

    // Integers that fit are kept exact (u64, or i64 when negative); everything else is the
    // correctly rounded double of the text.
    bool parse_number(Value& out) {
        const std::size_t start = pos_;
        const bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        if (at_end()) return fail(problem::EOF_IN_VALUE, pos_);
        const char lead = text_[pos_++];
        if (!is_digit(lead)) return fail(problem::INVALID_NUMBER, pos_);
        // magnitude * 10 + digit fits while magnitude is below max / 10, or equal to it with a
        // digit no larger than max's last digit.
        constexpr std::uint64_t U64_MAX_TENTH = std::numeric_limits<std::uint64_t>::max() / 10;
        constexpr std::uint64_t U64_MAX_LAST_DIGIT = std::numeric_limits<std::uint64_t>::max() % 10;
        std::uint64_t magnitude = static_cast<std::uint64_t>(lead - '0');
        bool fits_u64 = true;
        if (lead == '0') {
            if (!at_end() && is_digit(text_[pos_])) return fail_at_next(problem::INVALID_NUMBER);
        } else {
            for (; !at_end() && is_digit(text_[pos_]); ++pos_) {
                const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
                fits_u64 = fits_u64 && (magnitude < U64_MAX_TENTH || (magnitude == U64_MAX_TENTH && digit <= U64_MAX_LAST_DIGIT));
                if (fits_u64) magnitude = magnitude * 10 + digit;
            }
        }
        bool integral = true;
        if (!at_end() && text_[pos_] == '.') {
            integral = false;
            ++pos_;
            if (at_end()) return fail(problem::EOF_IN_VALUE, pos_);
            if (!is_digit(text_[pos_])) return fail_at_next(problem::INVALID_NUMBER);
            skip_digits();
        }
        if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            integral = false;
            const bool zero_significand = text_.substr(start, pos_ - start).find_first_of("123456789") == std::string_view::npos;
            ++pos_;
            bool negative_exponent = false;
            if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) negative_exponent = text_[pos_++] == '-';
            if (at_end()) return fail(problem::EOF_IN_VALUE, pos_);
            if (!is_digit(text_[pos_])) return fail_at_next(problem::INVALID_NUMBER);
            if (!skip_exponent_digits(negative_exponent || zero_significand)) return false;
        }
        if (integral && fits_u64) {
            if (!negative) {
                out = Value(magnitude);
                return true;
            }
            constexpr std::uint64_t I64_MIN_MAGNITUDE = std::uint64_t{1} << 63;
            if (magnitude != 0 && magnitude <= I64_MIN_MAGNITUDE) {
                out = Value(-static_cast<std::int64_t>(magnitude - 1) - 1);
                return true;
            }
        }
        return convert_double(text_.substr(start, pos_ - start), out);
    }

    bool convert_double(std::string_view number, Value& out) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc::result_out_of_range) {
            if (exceeds_double_range(number)) return fail(problem::NUMBER_OUT_OF_RANGE, pos_);
            value = number[0] == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || end != number.data() + number.size()) {
            // The syntax was checked above, so the conversion cannot refuse it.
            return fail(problem::INVALID_NUMBER, pos_);
        }
        out = Value(value);
        return true;
    }

    void skip_digits() {
        while (!at_end() && is_digit(text_[pos_])) ++pos_;
    }

    // An exponent must fit a 32-bit integer. One that grows past it would make the number overflow,
    // reported at the digit where it does, unless the number cannot overflow however large the
    // exponent: a negative exponent only underflows, and a zero significand stays zero.
    bool skip_exponent_digits(bool cannot_overflow) {
        constexpr std::int64_t EXPONENT_MAX = std::numeric_limits<std::int32_t>::max();
        std::int64_t exponent = 0;
        for (; !at_end() && is_digit(text_[pos_]); ++pos_) {
            exponent = std::min(exponent * 10 + (text_[pos_] - '0'), EXPONENT_MAX + 1);
            if (exponent > EXPONENT_MAX && !cannot_overflow) return fail(problem::NUMBER_OUT_OF_RANGE, pos_ + 1);
        }
        return true;
    }

    // Tells whether a byte follows the blanks.
    bool skip_blanks() {
        while (!at_end() && is_blank(text_[pos_])) ++pos_;
        return !at_end();
    }

    bool at_end() const { return pos_ == text_.size(); }

    // The problem lies in the byte at the cursor (or in the end of the text, if there is none).
    bool fail_at_next(std::string_view description) { return fail(description, std::min(pos_ + 1, text_.size())); }

    // Records the problem at the position reached after `consumed` bytes; always returns false.
    bool fail(std::string_view description, std::size_t consumed) {
        const std::string_view seen = text_.substr(0, consumed);
        const std::size_t last_newline = seen.rfind('\n');
        const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
        const auto earlier_lines = std::count(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
        error_ = ParseError{std::string(description), static_cast<std::size_t>(earlier_lines) + 1, consumed - line_start};
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    ParseError error_{};
    // Items of the arrays and objects still open, innermost last; a closed container takes its
    // own items off the top, so the whole document needs only these two growing buffers.
    std::vector<Value> elements_;
    std::vector<Member> members_;
    std::string scratch_;  // a string with escapes, as it is decoded
};

}  // namespace

std::string ParseError::message() const {
    return description + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

ParseResult parse(std::string_view text) { return Parser(text).run(); }

}  // namespace corvalith::json
