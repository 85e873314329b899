// The JSON reader shared by the data loader and py_save: one document (RFC 8259), blanks
// around it allowed, fewer than 128 nested arrays/objects, duplicate keys resolved last-wins.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/json/value.hpp"

namespace corvalith::json {

struct ParseError {
    std::string description;  // e.g. "expected `,` or `]`"
    std::size_t line;         // counted from 1; only LF starts a line
    std::size_t column;       // bytes of that line up to and including the offending byte

    // "<description> at line L column C"
    std::string message() const;
};

// Parses UTF-8 text. The caller guarantees valid UTF-8 (the loader checks files first;
// Python strings always are).
struct ParseResult {
    bool ok;
    Value value;
    ParseError error;
};

ParseResult parse(std::string_view text);

}  // namespace corvalith::json
