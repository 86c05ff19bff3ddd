#include "prism/render/pixel_conversions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Prism {
namespace {

TEST(PixelConversionsTest, ConsolePixelFormats) {
    EXPECT_EQ(rgba5551ToFloat(0xFFFF), (float4{1, 1, 1, 1}));
    EXPECT_EQ(rgba5551ToFloat(0xF800), (float4{1, 0, 0, 0}));
    float e = 8.0f / 255.0f;
    EXPECT_EQ(rgba5551ToFloat(0x0842), (float4{e, e, e, 0}));
    EXPECT_EQ(floatToRgba8({1, 0.5f, 0, 2}), 0xFF7F00FFu);
    EXPECT_EQ(floatToRgba8({0.6f, 0, 0, 0}) >> 24, 153u);
    EXPECT_EQ(rgba8ToFloat(0x80FF0040u), (float4{128 / 255.0f, 1, 0, 64 / 255.0f}));
    EXPECT_EQ(depthToFloat(0), 0.0f);
    EXPECT_EQ(depthToFloat(0xFFFC), 1.0f);
}

TEST(PixelConversionsTest, FormatString) {
    EXPECT_EQ(formatString("Texture tile #%u: %s", 7u, "clamp"), "Texture tile #7: clamp");
    EXPECT_EQ(formatString("%s", ""), "");
    std::string long_(1000, 'x');
    EXPECT_EQ(formatString("%s", long_.c_str()), long_);
    // A character the C locale cannot convert makes the library report an error.
    EXPECT_EQ(formatString("tile %ls", L"\u00e9"), "");
}

} // namespace
} // namespace Prism
