// Fuzz target: formula parsing on any text gives parts or a failure, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/get/formula.hpp"
#include "core/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view spec(reinterpret_cast<const char*>(data), size);
    const std::string_view trimmed = corvalith::text::trim(spec);
    if (trimmed.size() < 2 || trimmed.front() != '{' || trimmed.back() != '}') return 0;
    const auto parts = corvalith::get::parse_formula(trimmed, spec);
    if (parts) {
        for (const auto& part : *parts) {
            if (part.name.empty()) std::abort();
        }
    }
    return 0;
}
