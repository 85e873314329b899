// Compact JSON text of a value: no blanks, members in their stored order, numbers exact
// (integers in decimal, doubles in the JSON float form so they read back as floats).
#pragma once

#include <string>

#include "core/json/value.hpp"

namespace corvalith::json {

std::string write_compact(const Value& value);

// Appends a null, boolean, number or string in its compact form; false (nothing appended) for
// arrays and objects, whose layout is the caller's.
bool append_scalar(std::string& out, const Value& value);

// Appends a JSON string literal for UTF-8 text: quotes, backslashes and control characters
// escaped, everything else kept as it is.
void append_string_literal(std::string& out, std::string_view text);

}  // namespace corvalith::json
