// Python-compatible lower-casing, Unicode trimming and validation.
// Invalid bytes never stop these functions: each one is a unit of its own that is kept as it
// is, is not white space, and is neither cased nor case-ignorable.
#include "core/text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/case_tables.hpp"
#include "core/text/utf8.hpp"

namespace corvalith::text {
namespace {

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The last unit of non-empty text, consistent with decoding forwards from the start.
Utf8Unit decode_last(std::string_view text) {
    std::size_t start = text.size() - 1;
    const std::size_t earliest = text.size() >= 4 ? text.size() - 4 : 0;
    while (start > earliest && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const Utf8Unit unit = decode_utf8(text, start);
    if (unit.valid && start + unit.length == text.size()) return unit;
    return {static_cast<unsigned char>(text.back()), 1, false};
}

bool is_white_space(const Utf8Unit& unit) {
    if (!unit.valid) return false;
    const char32_t cp = unit.code_point;
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool ignorable(const Utf8Unit& unit) { return unit.valid && is_case_ignorable(unit.code_point); }
bool cased(const Utf8Unit& unit) { return unit.valid && is_sigma_cased(unit.code_point); }

// A capital sigma is final when no cased unit follows it after skipping case-ignorable ones
// (the preceding side is tracked by the caller).
bool followed_by_cased(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const Utf8Unit unit = decode_utf8(text, pos);
        if (!ignorable(unit)) return cased(unit);
        pos += unit.length;
    }
    return false;
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

std::string to_lower(std::string_view utf8) {
    if (is_ascii(utf8)) {
        std::string out(utf8);
        for (char& c : out) c = ascii_lower(c);
        return out;
    }

    std::string out;
    out.reserve(utf8.size());
    // Whether the nearest preceding unit that is not case-ignorable is cased: the left half of
    // the final-sigma condition, kept up to date as the text is walked.
    bool preceded_by_cased = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Unit unit = decode_utf8(utf8, pos);
        pos += unit.length;
        if (!unit.valid) {
            out.push_back(static_cast<char>(unit.code_point));
        } else if (unit.code_point == CAPITAL_SIGMA) {
            const bool final = preceded_by_cased && !followed_by_cased(utf8, pos);
            append_utf8(out, final ? FINAL_SIGMA : SMALL_SIGMA);
        } else if (unit.code_point < 0x80) {
            out.push_back(ascii_lower(static_cast<char>(unit.code_point)));
        } else {
            const LowerForm form = lower_form(unit.code_point);
            for (std::uint8_t i = 0; i < form.count; ++i) append_utf8(out, form.code_points[i]);
        }
        if (!ignorable(unit)) preceded_by_cased = cased(unit);
    }
    return out;
}

std::string_view trim(std::string_view utf8) {
    while (!utf8.empty()) {
        const Utf8Unit first = decode_utf8(utf8, 0);
        if (!is_white_space(first)) break;
        utf8.remove_prefix(first.length);
    }
    while (!utf8.empty()) {
        const Utf8Unit last = decode_last(utf8);
        if (!is_white_space(last)) break;
        utf8.remove_suffix(last.length);
    }
    return utf8;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Datasheets are mostly ASCII: step over eight ASCII bytes at a time.
        if (pos + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        const Utf8Unit unit = decode_utf8(bytes, pos);
        if (!unit.valid) return false;
        pos += unit.length;
    }
    return true;
}

}  // namespace corvalith::text
