// Compact JSON writer.
#include "core/json/writer.hpp"

#include "core/json/number_text.hpp"

namespace corvalith::json {

namespace {

// Writes arrays and objects itself and hands every other kind to append_scalar; members come out
// in the Object's stored key order, so equal values give identical text.
void append_compact(std::string& out, const Value& value) {
    if (append_scalar(out, value)) return;
    switch (value.kind()) {
        case Kind::Array: {
            out += '[';
            bool first = true;
            for (const Value& element : *value.array_if()) {
                // A comma goes before every element but the first, so an empty array gives "[]".
                if (!first) out += ',';
                first = false;
                append_compact(out, element);
            }
            out += ']';
            break;
        }
        case Kind::Object: {
            out += '{';
            bool first = true;
            for (const Member& member : *value.object_if()) {
                if (!first) out += ',';
                first = false;
                // Keys are escaped exactly like string values.
                append_string_literal(out, member.key);
                out += ':';
                append_compact(out, member.value);
            }
            out += '}';
            break;
        }
        // Not reached, because append_scalar has already written every other kind.
        default: break;
    }
}

}  // namespace

bool append_scalar(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Kind::Null: out += "null"; return true;
        case Kind::Bool: out += *value.bool_if() ? "true" : "false"; return true;
        // Integers print in full decimal, so 18446744073709551615 keeps every digit instead of
        // being rounded through a double.
        case Kind::U64: out += std::to_string(*value.u64_if()); return true;
        case Kind::I64: out += std::to_string(*value.i64_if()); return true;
        case Kind::F64: out += json_float(*value.f64_if()); return true;
        case Kind::String: append_string_literal(out, *value.string_if()); return true;
        case Kind::Array:
        case Kind::Object: return false;
    }
    return false;
}

void append_string_literal(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // The unsigned copy makes UTF-8 bytes 0x80 and above count as large rather than negative,
        // so they skip the control-character branch and pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += HEX[byte >> 4];
                    out += HEX[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string write_compact(const Value& value) {
    // One buffer is shared by the whole recursion.
    std::string out;
    append_compact(out, value);
    return out;
}

}  // namespace corvalith::json
