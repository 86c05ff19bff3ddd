// S2DEX backgrounds drawn strip by strip as the microcode computes the strips, the whole-image
// shortcut, and object texture loads.
#include <gtest/gtest.h>

#include <vector>

#include "prism/gbi_encoding.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;

constexpr uint32_t kColorImage = 0x100000, kRecord = 0x20000, kImage = 0x80000;

struct BackgroundRecord {
    uint16_t imageX = 0, imageW = 0;
    int16_t frameX = 0;
    uint16_t frameW = 0, imageY = 0, imageH = 0;
    int16_t frameY = 0;
    uint16_t frameH = 0;
    uint32_t image = kImage;
    uint16_t imageLoad = 0;
    uint8_t imageFmt = 0, imageSiz = 2;
    uint16_t imagePal = 0, imageFlip = 0, scaleW = 1024, scaleH = 1024; // scaleH: the strip height of a copy
    int32_t imageYorig = 0;
};

void writeRecord(testing::GameMemory& m, uint32_t at, const BackgroundRecord& r) {
    const uint16_t halves[] = {r.imageX, r.imageW, uint16_t(r.frameX), r.frameW, r.imageY, r.imageH, uint16_t(r.frameY),
                               r.frameH};
    for (uint32_t i = 0; i < 8; i++) {
        m.half(at + 2 * i, halves[i]);
    }
    m.word(at + 16, r.image);
    m.half(at + 20, r.imageLoad);
    m.byte(at + 22, r.imageFmt);
    m.byte(at + 23, r.imageSiz);
    m.half(at + 24, r.imagePal);
    m.half(at + 26, r.imageFlip);
    m.half(at + 28, r.scaleW);
    m.half(at + 30, r.scaleH);
    m.word(at + 32, uint32_t(r.imageYorig));
}

struct Drawn {
    std::vector<LoadOperation> loads;
    std::vector<FixedPointRect> rects;
    std::vector<uint64_t> tileTextures;
};

// One S2DEX2 task drawing the background; the loads and rectangles it produced.
Drawn drawBackground(Harness& h, uint8_t opcode, const BackgroundRecord& r, bool fastPath,
                   FixedPointRect scissor = {0, 0, 1280, 960}) {
    h.state.enhancementConfiguration.framebufferFastPath = fastPath;
    writeRecord(h.memory, kRecord, r);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage)
         << e::scissor(0, uint32_t(scissor.ulx), uint32_t(scissor.uly), uint32_t(scissor.lrx), uint32_t(scissor.lry))
         << g::command(opcode, 0, kRecord) << g::command(g::s2dex2::ENDDL);
    h.runTask(GBIFamily::S2DEX2, list);
    h.state.flushDraw();
    Drawn run;
    const Workload& w = h.workload();
    run.loads = w.drawData.loadOperations;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        const FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            for (uint32_t k = 0; k < pair.projections[j].drawCallCount; k++) {
                const DrawCall& d = pair.projections[j].drawCalls[k];
                run.rects.push_back(d.rect);
                run.tileTextures.push_back(d.tileCount > 0 ? w.drawData.callTiles[d.tileIndex].texture : 0);
            }
        }
    }
    return run;
}

TEST(S2dexTest, ACopiedBackgroundDrawsItsStripsAndALastShorterOne) {
    Harness h;
    BackgroundRecord r;
    r.imageW = 64 * 4;
    r.imageH = 20 * 4;
    r.frameX = 8;
    r.frameY = 16;
    r.frameW = 64 * 4;
    r.frameH = 20 * 4;
    r.scaleH = 8 * 4; // strips of 8 lines: two whole strips and one of 4 lines
    Drawn run = drawBackground(h, g::s2dex2::BG_COPY, r, false);
    ASSERT_EQ(run.loads.size(), 3u);
    const uint16_t tops[] = {0, 32, 64}, bottoms[] = {28, 60, 76};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(run.loads[i].ult, tops[i]) << i;
        EXPECT_EQ(run.loads[i].lrt, bottoms[i]) << i;
        EXPECT_EQ(run.loads[i].lrs, 64 * 4 - 4);
    }
    ASSERT_EQ(run.rects.size(), 3u);
    // Copy mode is not set: the rectangles end a pixel short of their strips, as the game's.
    EXPECT_EQ(run.rects[0], FixedPointRect(8, 16, 8 + 252, 16 + 28));
    EXPECT_EQ(run.rects[2], FixedPointRect(8, 16 + 64, 8 + 252, 16 + 76));
    EXPECT_EQ(h.rdp().tiles[0].line, 64 * 2 / 8);
}

TEST(S2dexTest, AKnownImageIsDrawnWholeUnderItsHash) {
    Harness h;
    uint64_t asked = 0;
    h.state.textureCacheLookup = [&](uint64_t hash) {
        asked = hash;
        return true;
    };
    BackgroundRecord r;
    r.imageW = 64 * 4;
    r.imageH = 20 * 4;
    r.frameW = 64 * 4;
    r.frameH = 20 * 4;
    r.scaleH = 8 * 4;
    Drawn run = drawBackground(h, g::s2dex2::BG_COPY, r, true);
    ASSERT_EQ(run.loads.size(), 1u);
    EXPECT_EQ(run.loads[0].lrt, 20 * 4 - 4);
    ASSERT_EQ(run.rects.size(), 1u);
    EXPECT_NE(asked, 0u);
    EXPECT_EQ(h.rdp().tileReplacementHashes[0], 0u); // cleared after the draw
    ASSERT_EQ(h.workload().drawCallGroups.size(), 1u);
    EXPECT_EQ(h.workload().drawCallGroups[0].key, asked);
}

TEST(S2dexTest, BackgroundHashesNameTheirPixelsAndDescriptor) {
    Harness h;
    RDP& rdp = h.rdp();
    for (uint32_t i = 0; i < 0x1000; i += 4) {
        h.memory.word(kImage + i, i * 2654435761u);
    }
    rdp.setTextureImage(0, 2, 64, kImage);
    rdp.setTile(7, 2, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    uint64_t a = 0, b = 0, c = 0;
    EXPECT_FALSE(rdp.hashTileImage(7, 0, 0, 252, 60, 1, 2, 0, 0, a)); // no texture cache
    rdp.hashTileImage(7, 0, 0, 252, 60, 1, 2, 0, 1, b);
    h.memory.word(kImage + 64 * 2 * 10, 1); // a byte inside the area
    rdp.hashTileImage(7, 0, 0, 252, 60, 1, 2, 0, 0, c);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b); // another palette
    EXPECT_NE(a, c);
    uint64_t reversed = 5;
    EXPECT_FALSE(rdp.hashTileImage(7, 8, 0, 4, 60, 1, 2, 0, 0, reversed));
    EXPECT_EQ(reversed, 5u);

    // An area past the end of game memory hashes zeros there instead of reading past it.
    rdp.setTextureImage(0, 2, 64, h.memory.size() - 256);
    uint64_t edge = 0;
    rdp.hashTileImage(7, 0, 0, 252, 60, 1, 2, 0, 0, edge);
    EXPECT_NE(edge, 0u);

    // A framebuffer's copy: only with "Copy with GPU"; the area being drawn closes the pair first.
    rdp.setColorImage(0, 2, 320, kColorImage);
    rdp.setScissor(0, 0, 0, 1280, 960);
    rdp.fillRect(0, 0, 1276, 956);
    h.state.flushDraw();
    h.state.closeFramebufferPair(CloseColorImage);
    rdp.setColorImage(0, 2, 64, 0x200000);
    rdp.fillRect(0, 0, 252, 60);
    rdp.setTextureImage(0, 2, 320, kColorImage);
    rdp.setTile(7, 0, 2, 80, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(rdp.canCopyFromFramebuffer(7, 0, 0, 1276, 60));
    h.state.emulatorConfiguration.copyWithGPU = false;
    EXPECT_FALSE(rdp.canCopyFromFramebuffer(7, 0, 0, 1276, 60));
    h.state.emulatorConfiguration.copyWithGPU = true;
    rdp.setTextureImage(0, 2, 64, 0x200000);
    uint32_t closed = h.workload().closedPairCount;
    rdp.canCopyFromFramebuffer(7, 0, 0, 252, 8);
    EXPECT_EQ(h.workload().closedPairCount, closed + 1);
    EXPECT_EQ(h.workload().currentFramebufferPair().closeReason, CloseSamplesColor);
}

TEST(S2dexTest, ScaledBackgrounds) {
    BackgroundRecord r;
    r.imageW = 64 * 4;
    r.imageH = 16 * 4;
    r.frameW = 64 * 4;
    r.frameH = 16 * 4;
    {
        // Entirely outside the scissor: nothing drawn, no tile changed.
        Harness h;
        h.rdp().tiles[0].line = 77;
        Drawn run = drawBackground(h, g::s2dex2::BG_1CYC, r, false, {400, 400, 800, 800});
        EXPECT_TRUE(run.loads.empty());
        EXPECT_TRUE(run.rects.empty());
        EXPECT_EQ(h.rdp().tiles[0].line, 77);
    }
    {
        // One strip holds the whole image: one load of 16 lines, 17 words a line.
        Harness h;
        Drawn run = drawBackground(h, g::s2dex2::BG_1CYC, r, false);
        ASSERT_EQ(run.loads.size(), 1u);
        EXPECT_EQ(run.loads[0].lrs, 17 * 16 - 16);
        EXPECT_EQ(run.loads[0].lrt, 16 * 4 - 1);
        ASSERT_EQ(run.rects.size(), 1u);
        EXPECT_EQ(run.rects[0], FixedPointRect(0, 0, 252, 60));
    }
    {
        // Starting two texels in, the span passes the image's right edge: the last line is
        // loaded in two pieces (its end at its TMEM row, the next line's start after it), before
        // the lines above it.
        Harness h;
        r.imageX = 64;
        Drawn run = drawBackground(h, g::s2dex2::BG_1CYC, r, false);
        ASSERT_EQ(run.loads.size(), 3u);
        EXPECT_EQ(run.loads[0].lrs, 0);   // one word: the line's end
        EXPECT_EQ(run.loads[0].tile.tmem, 17 * 14 + 16);
        EXPECT_EQ(run.loads[1].lrs, 240); // sixteen words: the next line's start
        EXPECT_EQ(run.loads[1].tile.tmem, 17 * 14);
        EXPECT_EQ(run.loads[2].lrt, 15 * 4 - 1);
    }
}

TEST(S2dexTest, AnObjectTextureLoadsOncePerStatus) {
    Harness h;
    constexpr uint32_t kObject = 0x22000;
    auto object = [&](uint32_t flag) {
        h.memory.word(kObject + 0, 0x00001033); // load block, 16-bit RGBA
        h.memory.word(kObject + 4, kImage);
        h.memory.half(kObject + 8, 0);      // TMEM
        h.memory.half(kObject + 10, 255);   // texels - 1
        h.memory.half(kObject + 12, 0x100); // dxt
        h.memory.half(kObject + 14, 4);     // status slot 1
        h.memory.word(kObject + 16, flag);
        h.memory.word(kObject + 20, 0xFFFFFFFF);
    };
    ListWriter list(h.memory, 0x1000);
    list << g::command(g::s2dex2::OBJ_LOADTXTR, 23, kObject) << g::command(g::s2dex2::OBJ_LOADTXTR, 23, kObject)
         << g::command(g::s2dex2::ENDDL);
    object(1);
    h.runTask(GBIFamily::S2DEX2, list);
    ASSERT_EQ(h.workload().drawData.loadOperations.size(), 1u);
    EXPECT_EQ(h.workload().drawData.loadOperations[0].type, uint32_t(LoadBlock));
    EXPECT_EQ(h.workload().drawData.loadOperations[0].lrs, 255 * 4);
    EXPECT_EQ(h.rsp().objectTextureStatus[1], 1u);
    EXPECT_EQ(h.rsp().objectLoadMarker, 129);
    object(2);
    h.run(0x1000);
    EXPECT_EQ(h.workload().drawData.loadOperations.size(), 2u);
}

} // namespace
} // namespace Prism
