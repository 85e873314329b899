// Indented JSON writer.
#include "core/json/pretty.hpp"

#include "core/json/number_text.hpp"
#include "core/json/writer.hpp"

namespace corvalith::json {

namespace {

// Starts a line indented two spaces per level, so depth 2 gives a newline followed by four spaces.
void newline(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// `depth` is the level of the value's own brackets. Items are written one level deeper, and the
// closing bracket returns to `depth`.
void append_pretty(std::string& out, const Value& value, int depth) {
    switch (value.kind()) {
        case Kind::Null: out += "null"; break;
        case Kind::Bool: out += *value.bool_if() ? "true" : "false"; break;
        case Kind::U64: out += std::to_string(*value.u64_if()); break;
        case Kind::I64: out += std::to_string(*value.i64_if()); break;
        case Kind::F64: out += json_float(*value.f64_if()); break;
        case Kind::String: append_string_literal(out, *value.string_if()); break;
        case Kind::Array: {
            const Array& array = *value.array_if();
            out += '[';
            for (std::size_t i = 0; i < array.size(); ++i) {
                // The comma comes before the newline so that it ends the previous line: [1,2] at
                // depth 0 becomes "[\n  1,\n  2\n]".
                if (i > 0) out += ',';
                newline(out, depth + 1);
                append_pretty(out, array[i], depth + 1);
            }
            // An empty array gets no line break, so it is written as "[]".
            if (!array.empty()) newline(out, depth);
            out += ']';
            break;
        }
        case Kind::Object: {
            const Object& object = *value.object_if();
            out += '{';
            bool first = true;
            // Members are written in the object's iteration order, with no sorting.
            for (const Member& member : object) {
                if (!first) out += ',';
                first = false;
                newline(out, depth + 1);
                append_string_literal(out, member.key);
                out += ": ";
                append_pretty(out, member.value, depth + 1);
            }
            if (!object.empty()) newline(out, depth);
            out += '}';
            break;
        }
    }
}

}  // namespace

// The top level starts at depth 0, and nothing follows the last closing bracket.
std::string write_pretty(const Value& value) {
    std::string out;
    append_pretty(out, value, 0);
    return out;
}

}  // namespace corvalith::json
