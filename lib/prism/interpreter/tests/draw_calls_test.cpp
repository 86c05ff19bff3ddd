#include <gtest/gtest.h>

#include "prism/gbi_encoding.hpp"
#include "prism/interpreter/combiner.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;

// A G_SETCOMBINE value from its sixteen inputs, in the standard layout.
struct Cycle {
    uint32_t a, b, c, d, aa, ab, ac, ad;
};
uint64_t combine(Cycle first, Cycle second) {
    uint32_t w0 = (uint32_t(g::rdp::SETCOMBINE) << 24) | (first.a << 20) | (first.c << 15) | (first.aa << 12) |
                  (first.ac << 9) | (second.a << 5) | second.c;
    uint32_t w1 = (first.b << 28) | (second.b << 24) | (second.aa << 21) | (second.ac << 18) | (first.d << 15) |
                  (first.ab << 12) | (first.ad << 9) | (second.d << 6) | (second.ab << 3) | second.ad;
    return (uint64_t(w1) << 32) | w0;
}
constexpr Cycle kShade{15, 15, 31, 4, 7, 7, 7, 4};
constexpr Cycle kTexel0{1, 15, 4, 7, 7, 7, 7, 1};
constexpr Cycle kTexel1{2, 15, 4, 7, 7, 7, 7, 4};
constexpr Cycle kTexel1Alpha{15, 15, 9, 4, 7, 7, 7, 4};
constexpr Cycle kCombined{0, 15, 31, 7, 0, 7, 7, 7};
constexpr uint32_t kOneCycle = 0, kTwoCycle = 1u << 20, kCopy = 2u << 20, kFill = 3u << 20;

TEST(CombinerTest, WhichTexelsADrawReads) {
    struct Case {
        uint64_t combine;
        uint32_t cycle;
        bool exact;
        bool texel0, texel1;
    } cases[] = {
        {combine(kShade, kShade), kOneCycle, false, false, false},
        {combine(kShade, kTexel0), kOneCycle, false, true, false},
        {combine(kShade, kTexel1), kOneCycle, false, true, false}, // one cycle counts either texel as texel 0
        {combine(kShade, kTexel1Alpha), kOneCycle, true, false, true},
        {combine(kShade, kShade), kCopy, false, true, false},
        {combine(kTexel0, kTexel0), kFill, false, false, false},
        {combine(kTexel1, kCombined), kTwoCycle, false, false, true},
        // The second cycle reads its texels swapped.
        {combine(kShade, kTexel0), kTwoCycle, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combinerUsesTexel(c.combine, c.cycle, 0, c.exact), c.texel0) << std::hex << c.combine;
        EXPECT_EQ(combinerUsesTexel(c.combine, c.cycle, 1, c.exact), c.texel1) << std::hex << c.combine;
    }
}

constexpr uint32_t kVertices = 0x20000;

class DrawCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.beginTask(GBIFamily::F3DEX2);
        h.memory.fixedMatrix(0x30000, float4x4::identity());
        h.rsp().matrix(0x30000, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD);
        h.rsp().matrix(0x30000, g::f3dex2::MTX_LOAD);
        h.rdp().setColorImage(0, 2, 320, 0x100000);
        for (int i = 0; i < 3; i++) {
            h.memory.vertex(kVertices + 16 * i, int16_t(i * 10), int16_t(i * i), 0);
        }
        h.rsp().loadVertices(kVertices, 3, 0);
        h.rsp().setTexture(0, 0, 1, 0xFFFF, 0xFFFF);
    }
    // Draws a triangle and closes the draw; returns it.
    const DrawCall& drawOne() {
        h.rsp().drawTriangle(0, 1, 2);
        h.state.flushDraw();
        const FramebufferPair& pair = h.workload().currentFramebufferPair();
        const Projection& projection = pair.projections[pair.projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }
    const DrawCallTile& tile(uint32_t i) { return h.workload().drawData.callTiles[i]; }
    const RDPTile& gpuTile(uint32_t i) { return h.workload().drawData.rdpTiles[i]; }
    Harness h;
};

TEST_F(DrawCallTest, TheSameOtherModeTwiceDoesNotSplitTheDraw) {
    h.rsp().setOtherMode(0x00000000, 0x00552078);
    h.rsp().drawTriangle(0, 1, 2);
    h.rsp().setOtherMode(0x00000000, 0x00552078);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_EQ(h.state.drawCall.triangleCount, 2);
    h.rsp().setOtherMode(0x00100000, 0x00552078);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_EQ(h.state.drawCall.triangleCount, 1);
    EXPECT_EQ(h.workload().drawCallCount, 1u);
    const DrawCall& first = h.workload().currentFramebufferPair().projections[0].drawCalls[0];
    EXPECT_EQ(first.changeBits, 1u << ChangeOtherMode);
    EXPECT_EQ(first.otherMode, 0x00552078u);
    EXPECT_EQ(first.drawIndex, 0u);
}

TEST_F(DrawCallTest, TilesFollowTheCombinerAndTheirDescriptors) {
    h.rdp().setCombine(combine(kShade, kShade));
    const DrawCall& shade = drawOne();
    EXPECT_EQ(shade.tileCount, 0u);

    // One texel: the draw's texture tile; two: the next tile too, unused while its line is 0.
    h.rdp().setTile(4, 0, 3, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    h.rdp().setTileSize(4, 0, 0, 31 * 4, 31 * 4);
    h.rsp().setTexture(4, 0, 1, 0xFFFF, 0xFFFF);
    h.rdp().setCombine(combine(kTexel1, kCombined));
    h.rsp().setOtherMode(kTwoCycle, 0);
    const DrawCall& two = drawOne();
    ASSERT_EQ(two.tileCount, 2u);
    EXPECT_EQ(two.textureTile, 4);
    EXPECT_EQ(tile(two.tileIndex).used, 1);
    EXPECT_EQ(tile(two.tileIndex + 1).used, 0);
    // A 32 x 32 RGBA32 tile of line 8 fills the 2048 bytes exactly.
    EXPECT_EQ(tile(two.tileIndex).sampleWidth, 32);
    EXPECT_EQ(tile(two.tileIndex).texelsPerLine, 32u);
    EXPECT_EQ(tile(two.tileIndex).tmemOverflow, 0);
    EXPECT_EQ(gpuTile(two.tileIndex).stride, 64u);
    EXPECT_EQ(gpuTile(two.tileIndex).lrs, 31.0f);

    h.rdp().setTileSize(4, 0, 0, 31 * 4, 32 * 4);
    const DrawCall& taller = drawOne();
    EXPECT_EQ(tile(taller.tileIndex).tmemOverflow, 1);

    // A refresh for other state keeps the tiles.
    h.rdp().setPrimColor(0, 0, 0xFF0000FF);
    const DrawCall& colored = drawOne();
    EXPECT_EQ(colored.tileIndex, taller.tileIndex);
    EXPECT_EQ(colored.tileCount, 2u);
    EXPECT_EQ(colored.rdpParams.primColor, (float4{1, 0, 0, 1}));
}

TEST_F(DrawCallTest, ClampedTilesSampleNativelyOnlyWhenTheClampMatchesTheMask) {
    h.rdp().setCombine(combine(kShade, kTexel0));
    struct Case {
        uint16_t lrs;
        uint32_t sampler;
    } cases[] = {{31 * 4, 9}, {30 * 4, 0}};
    for (const Case& c : cases) {
        h.rdp().setTile(0, 0, 2, 8, 0, 0, 0, 2, 0, 5, 0, 0); // cms clamp, masks 5; t unmasked
        h.rdp().setTileSize(0, 0, 0, c.lrs, 4 * 4);
        const DrawCall& d = drawOne();
        ASSERT_EQ(d.tileCount, 1u);
        EXPECT_EQ(gpuTile(d.tileIndex).nativeSampler, c.sampler) << c.lrs;
        EXPECT_EQ(gpuTile(d.tileIndex).masks, 32u);
        EXPECT_EQ(gpuTile(d.tileIndex).cmt, 2u); // no mask in t: clamped
    }
    // With texturing off the tile is sampled at its upper-left texel only.
    h.rsp().setTexture(0, 0, 0, 0, 0);
    const DrawCall& off = drawOne();
    EXPECT_EQ(gpuTile(off.tileIndex).lrs, 0.0f);
    EXPECT_EQ(gpuTile(off.tileIndex).cms, 2u);
}

TEST_F(DrawCallTest, ALitDrawFeedsItsProjectionsLightEstimate) {
    h.memory.light(0x8000, 0xFF0000, 0, 127, 0);
    h.memory.light(0x8010, 0x202020, 0, 0, 0);
    h.rsp().setLight(0, 0x8000);
    h.rsp().setLight(1, 0x8010);
    h.rsp().setLightCount(1);
    h.rsp().modifyGeometryMode(~0u, g::geometry::G_LIGHTING);
    h.rsp().loadVertices(kVertices, 3, 0);
    drawOne();
    const FramebufferPair& pair = h.workload().currentFramebufferPair();
    const LightAccumulator& acc = pair.projections[pair.projectionCount - 1].accumulator;
    ASSERT_EQ(acc.directionSums.size(), 1u);
    EXPECT_EQ(acc.directionSums[0].direction, (float3{0, 1, 0}));
    EXPECT_EQ(acc.ambientCount, 1u);
    EXPECT_EQ(h.state.lit, 1);
}

} // namespace
} // namespace Prism
