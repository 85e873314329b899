// Formula parsing and the combination of constituent datasheets.
#include "core/get/formula.hpp"

#include <limits>
#include <optional>

#include "core/common/fault.hpp"
#include "core/registry/registry.hpp"
#include "core/text/unicode.hpp"

namespace corvalith::get {
namespace {

// An optional "+", then ASCII digits only, within the unsigned 32-bit range.
std::optional<std::uint32_t> parse_count(std::string_view text) {
    // The sign is dropped before the empty check, so a lone "+" is rejected just like an empty
    // count.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        // Any other byte, including '-', an inner space or a second '+', rejects the whole count,
        // so "-1" and "2 3" both fail.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the value never exceeds (2^32 - 1) * 10 + 9 and cannot
        // wrap: "4294967295" passes, while "4294967296" fails on its last digit.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

Failure count_error(std::string_view count_text) {
    return invalid_input("formula count '" + std::string(count_text) + "' is not a non-negative integer");
}

// Adds one constituent's members, weighted by its count, to the accumulated object.
void accumulate(json::Object& total, const json::Object& constituent, std::uint32_t count) {
    // Members are taken in the constituent's own order, so it is the first constituent that
    // decides which non-numeric values survive.
    for (const json::Member& member : constituent) {
        // Numeric members are added to the running total. With a mass of 55.8 for Fe (count 2) and
        // 16 for O (count 3), the result is 111.6 and then 48 + 111.6 = 159.6.
        if (const std::optional<double> value = member.value.as_double()) {
            const json::Value* existing = total.find(member.key);
            // An existing non-numeric member under the same key counts as 0, so the weighted
            // number replaces it.
            const double base = existing != nullptr ? existing->as_double().value_or(0.0) : 0.0;
            // json::Value stores a non-finite double as null.
            total.set(member.key, json::Value(*value * static_cast<double>(count) + base));
        } else if (!total.contains(member.key)) {
            total.set(member.key, member.value);
        }
    }
}

}  // namespace

Result<std::vector<FormulaPart>> parse_formula(std::string_view trimmed_spec, std::string_view spec) {
    // The first and last characters are dropped without checking that they are braces.
    // lookup_by_spec calls this only after it has made that check.
    if (trimmed_spec.size() < 2) return invalid_formula(spec);
    const std::string_view inner = text::trim(trimmed_spec.substr(1, trimmed_spec.size() - 2));
    if (inner.empty()) return invalid_formula(spec);

    std::vector<FormulaPart> parts;
    std::size_t piece_start = 0;
    while (true) {
        // The text is split at every comma. An empty piece, as in "{Fe=2,}", has no '=' and fails
        // as an invalid formula.
        const std::size_t comma = inner.find(',', piece_start);
        const std::size_t piece_end = comma == std::string_view::npos ? inner.size() : comma;
        const std::string_view piece = inner.substr(piece_start, piece_end - piece_start);

        // The split is at the first '=', so in "a=b=c" the count text "b=c" fails parse_count.
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) return invalid_formula(spec);
        const std::string_view name = text::trim(piece.substr(0, equals));
        if (name.empty()) return invalid_formula(spec);
        const std::string_view count_text = text::trim(piece.substr(equals + 1));
        const std::optional<std::uint32_t> count = parse_count(count_text);
        if (!count) return count_error(count_text);
        // Repeated names stay separate parts, so each one's weighted values are added again during
        // resolution.
        parts.push_back({std::string(name), *count});

        if (comma == std::string_view::npos) break;
        piece_start = comma + 1;
    }
    return parts;
}

Result<json::Value> resolve_formula(std::string_view trimmed_spec, std::string_view spec) {
    Result<std::vector<FormulaPart>> parts = parse_formula(trimmed_spec, spec);
    if (!parts) return std::move(parts).failure();

    json::Object total;
    std::string formula_text;
    for (const FormulaPart& part : *parts) {
        // Checked as each part is reached, so earlier constituents may already have been looked up.
        if (part.count > MAX_FORMULA_COUNT) CORVALITH_FAULT("resolve_formula: implausibly large count");
        Result<json::Value> entry = DATA().resolve_entry(part.name, std::nullopt);
        if (!entry) return not_found("formula constituent '" + part.name + "' not found");
        // An entry that is not an object adds only its name and count to the formula text.
        if (const json::Object* members = entry->object_if()) accumulate(total, *members, part.count);
        formula_text += part.name;
        formula_text += std::to_string(part.count);
    }
    // This is set after accumulation, so it replaces any "formula" member taken from a
    // constituent.
    total.set("formula", json::Value(std::move(formula_text)));
    return json::Value(std::move(total));
}

}  // namespace corvalith::get
