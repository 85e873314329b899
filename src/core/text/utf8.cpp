// Strict UTF-8 decoding and encoding of single units.
#include "core/text/utf8.hpp"

namespace corvalith::text {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Picks the sequence length from the lead byte, narrows the allowed range of the second byte, then
// folds in six bits per continuation byte. Example: E2 82 AC has lead E2, so length 3 and start
// 0x2; then (0x2 << 6) | 0x02 = 0x82, and (0x82 << 6) | 0x2C = 0x20AC.
Utf8Unit decode_utf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    // A rejected unit carries its lead byte with length 1, so callers step one byte and can copy
    // the byte back unchanged.
    const Utf8Unit invalid{lead, 1, false};
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length;
    char32_t code_point;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    // C0 and C1 are left out because they could only encode code points below 0x80. Continuation
    // bytes and F5 to FF used as leads fall through to invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) second_min = 0xA0;  // overlong
        if (lead == 0xED) second_max = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) second_min = 0x90;  // overlong
        if (lead == 0xF4) second_max = 0x8F;  // above U+10FFFF
    } else {
        return invalid;
    }
    // This runs before any byte past the lead is read, so a sequence cut short at the end never
    // reads beyond the text.
    if (text.size() - pos < length) return invalid;
    // Only the second byte needs a narrowed range. For example, E0 followed by 80 to 9F would
    // encode something below U+0800.
    if (byte(1) < second_min || byte(1) > second_max) return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(byte(i))) return invalid;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    return {code_point, length, true};
}

// The byte count follows the code point's range. For example, U+03C2 is below 0x800, so it becomes
// 0xC0 | 0x0F = CF and then 0x80 | 0x02 = 82.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace corvalith::text
