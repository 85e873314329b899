// Fuzz target: the text helpers accept any bytes, and on valid UTF-8 keep it valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/registry/tier.hpp"
#include "core/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = corvalith::text::is_valid_utf8(text);
    const std::string lowered = corvalith::text::to_lower(text);
    // Trim returns a view into `text`.
    const std::string_view trimmed = corvalith::text::trim(text);
    (void)corvalith::parse_tier(text);
    // Both UTF-8 checks apply only when the input was valid to begin with.
    if (valid && !corvalith::text::is_valid_utf8(lowered)) std::abort();
    if (valid && !corvalith::text::is_valid_utf8(trimmed)) std::abort();
    // Trimming may only remove bytes.
    if (trimmed.size() > text.size()) std::abort();
    return 0;
}
