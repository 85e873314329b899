// Lookups in the generated lower-casing tables; every table is sorted by code point, so each
// lookup is one binary search.
#include "core/text/case_tables.hpp"

#include <algorithm>
#include <span>

namespace corvalith::text {
namespace {

struct LowerRun {
    char32_t first;
    char32_t last;
    std::uint32_t stride;
    std::int32_t delta;
};

struct MultiLower {
    char32_t code_point;
    std::uint8_t count;
    std::array<char32_t, 3> lowered;
};

struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "core/text/lowercase_table.inc"

// The last element whose first code point is <= cp, or nullptr.
template <class Row>
const Row* row_starting_at_or_before(std::span<const Row> rows, char32_t cp) {
    auto after = std::upper_bound(rows.begin(), rows.end(), cp,
                                  [](char32_t value, const Row& row) { return value < row.first; });
    return after == rows.begin() ? nullptr : &*(after - 1);
}

bool in_ranges(std::span<const CodeRange> ranges, char32_t cp) {
    const CodeRange* range = row_starting_at_or_before(ranges, cp);
    return range != nullptr && cp <= range->last;
}

}  // namespace

LowerForm lower_form(char32_t cp) {
    if (const LowerRun* run = row_starting_at_or_before(std::span<const LowerRun>(LOWER_RUNS), cp);
        run != nullptr && cp <= run->last && (cp - run->first) % run->stride == 0) {
        return {{static_cast<char32_t>(static_cast<std::int64_t>(cp) + run->delta), 0, 0}, 1};
    }
    for (const MultiLower& multi : MULTI_LOWERS) {
        if (multi.code_point == cp) return {multi.lowered, multi.count};
    }
    return {{cp, 0, 0}, 1};
}

bool is_case_ignorable(char32_t cp) { return in_ranges(CASE_IGNORABLE_RANGES, cp); }

bool is_sigma_cased(char32_t cp) { return in_ranges(SIGMA_CASED_RANGES, cp); }

}  // namespace corvalith::text
