#include <gtest/gtest.h>

#include "keel/render_format.hpp"

namespace keel {
namespace {

TEST(RenderFormatSize, SizesFollowTheFormatGroups) {
    struct Case {
        uint32_t first, last, bytes;
    };
    const Case cases[] = {{0, 0, 1},   {1, 4, 16},  {5, 8, 12},  {9, 18, 8},  {19, 32, 4},   {33, 33, 8},
                          {34, 36, 4}, {37, 48, 2}, {49, 53, 1}, {54, 56, 8}, {57, 62, 16}, {63, 65, 8},
                          {66, 74, 16}, {75, 75, 1}, {1000, 1000, 1}};
    for (const Case& c : cases) {
        for (uint32_t v = c.first; v <= c.last; v++) {
            EXPECT_EQ(RenderFormatSize(RenderFormat(v)), c.bytes) << "format " << v;
        }
    }
}

TEST(RenderFormatSize, BlockCompressedRange) {
    EXPECT_FALSE(RenderFormatIsBlockCompressed(RenderFormat::R8_SINT));
    EXPECT_TRUE(RenderFormatIsBlockCompressed(RenderFormat::BC1_TYPELESS));
    EXPECT_TRUE(RenderFormatIsBlockCompressed(RenderFormat::BC7_UNORM_SRGB));
    EXPECT_FALSE(RenderFormatIsBlockCompressed(RenderFormat(75)));
}

} // namespace
} // namespace keel
