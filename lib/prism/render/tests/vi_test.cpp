#include "prism/render/vi.hpp"

#include <gtest/gtest.h>

namespace Prism {
namespace {

// A 16-bit 320-pixel picture shown from half-line 37 to 511 at the given vertical scale.
VI picture(uint32_t vStart = (37u << 16) | 511, uint32_t yScale = 1024) {
    VI vi;
    vi.status = 2;
    vi.width = 320;
    vi.hStart = (108u << 16) | 748;
    vi.vStart = vStart;
    vi.xScale = 512;
    vi.yScale = yScale;
    return vi;
}

TEST(ViTest, ViewRectangleRoundsHeightsUpToMultiplesOfFour) {
    EXPECT_EQ(picture().viewRectangle(), (VI::ViewRectangle{320, 240, 0, 0})); // 474 half-lines: 237
    struct {
        uint32_t halfLines;
        uint32_t height;
    } cases[] = {
        {480, 240}, // already a multiple: not lifted past the framebuffer
        {472, 236},
        {476, 240}, // 238
        {482, 244}, // 241
        {486, 244}, // 243
    };
    for (auto c : cases) {
        EXPECT_EQ(picture(c.halfLines).viewRectangle().height, c.height) << c.halfLines;
    }
    EXPECT_EQ(picture(0).viewRectangle(), VI::ViewRectangle{});
}

TEST(ViTest, OriginEnableAndComparisons) {
    VI vi = picture();
    vi.origin = 0x100000;
    EXPECT_EQ(vi.originFor(), 0x100000u - 640);
    vi.status |= 0x40;
    vi.current = 1;
    EXPECT_EQ(vi.originFor(), 0x100000u - 1280);
    vi.origin = 100;
    EXPECT_EQ(vi.originFor(), 100u);
    vi.status = 1;
    vi.origin = 0x100000;
    EXPECT_EQ(vi.originFor(), 0x100000u);
    EXPECT_EQ(vi.pixelSize(), 0);

    VI enabled = picture();
    EXPECT_TRUE(enabled.isEnabled());
    enabled.hStart = 0x6C0000;
    EXPECT_TRUE(enabled.isEnabled());
    enabled.hStart = 0x2EC;
    EXPECT_FALSE(enabled.isEnabled());

    VI other = picture();
    other.current = 7;
    EXPECT_TRUE(other.differs(picture()));
    EXPECT_TRUE(other.sameGeometry(picture()));
    other.yScale = 512;
    EXPECT_FALSE(other.sameGeometry(picture()));
}

TEST(ViTest, HistoryKeepsThreeEntriesAndASteadyRate) {
    ViHistory h;
    EXPECT_EQ(h.stableFrameRate(), 0u);
    for (uint32_t n : {2u, 2u, 2u}) {
        h.pushValue(n);
    }
    EXPECT_EQ(h.stableFrameRate(), 30u);
    h.pushValue(3);
    EXPECT_EQ(h.stableFrameRate(), 0u);
    for (int i = 0; i < 3; i++) {
        h.pushValue(61);
    }
    EXPECT_EQ(h.stableFrameRate(), 0u);
    for (uint32_t w : {1u, 2u, 3u, 4u}) {
        h.push(picture(), w);
    }
    EXPECT_EQ(h.current().width, 4u);
}

} // namespace
} // namespace Prism
