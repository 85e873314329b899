// The platform layer: overflow-checked products, path separators, UTF-8 paths and the system's
// random bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/common/platform.hpp"

namespace corvalith::platform {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t TWO_32 = std::uint64_t{1} << 32;

struct ProductCase {
    std::uint64_t a, b;
    std::optional<std::uint64_t> product;
};

TEST(PlatformCheckedMultiply, GivesTheProductExactlyWhenItFits) {
    const ProductCase cases[] = {
        {0, MAX, 0},
        {MAX, 1, MAX},
        {TWO_32 - 1, TWO_32 + 1, MAX},  // the largest product there is
        {TWO_32, TWO_32, std::nullopt},
        {MAX, 2, std::nullopt},
        {3, MAX / 3 + 1, std::nullopt},
    };
    for (const ProductCase& c : cases) {
        EXPECT_EQ(checked_multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(checked_multiply(c.b, c.a), c.product) << c.b << " * " << c.a;
    }
    static_assert(checked_multiply(TWO_32, TWO_32 - 1) == MAX - TWO_32 + 1);
}

TEST(PlatformPaths, SplitOnThisPlatformsSeparators) {
    EXPECT_EQ(last_separator("out/meshes/a.obj"), 10u);
    EXPECT_EQ(last_separator("a.obj"), std::string_view::npos);
#if defined(_WIN32)
    EXPECT_EQ(last_separator("out\\meshes/sub\\a.obj"), 14u);
#else
    EXPECT_EQ(last_separator("out/back\\slash.obj"), 3u);  // a file name may hold a backslash
#endif
}

TEST(PlatformPaths, CarryUtf8TextBothWays) {
    const std::string text = "donn\xc3\xa9" "es/\xe6\x97\xa5\xe6\x9c\xac/St\xc3\xa4hl \xf0\x9f\x98\x80.json";
    const std::filesystem::path path = path_from_utf8(text);
    EXPECT_EQ(path_to_utf8(path), text);
    EXPECT_EQ(path_to_utf8(path.filename()), "St\xc3\xa4hl \xf0\x9f\x98\x80.json");
    EXPECT_EQ(path_to_utf8(path.parent_path().filename()), "\xe6\x97\xa5\xe6\x9c\xac");
}

TEST(PlatformRandom, FillsEveryByteAndNeverRepeats) {
    std::array<unsigned char, 64> first{}, second{};
    ASSERT_FALSE(fill_random(first));
    ASSERT_FALSE(fill_random(second));
    EXPECT_NE(first, second);  // equal by chance with probability 2^-512
    EXPECT_FALSE(fill_random(std::span<unsigned char>()));
}

}  // namespace
}  // namespace corvalith::platform
