// Fuzz target: the JSON reader on any UTF-8 text must return a value or a positioned error, and
// every value it returns must survive the compact writer unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!corvalith::text::is_valid_utf8(text)) return 0;  // callers only pass UTF-8
    const corvalith::json::ParseResult first = corvalith::json::parse(text);
    if (!first.ok) {
        if (first.error.line == 0 || first.error.description.empty()) std::abort();
        return 0;
    }
    const std::string written = corvalith::json::write_compact(first.value);
    const corvalith::json::ParseResult second = corvalith::json::parse(written);
    if (!second.ok || !(second.value == first.value)) std::abort();
    return 0;
}
