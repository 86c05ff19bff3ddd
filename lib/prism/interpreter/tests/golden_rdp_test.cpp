// Synthetic frames of the RDP side run through the end of frame and dumped, compared with the
// dumps under golden/; each also checks its key records against what the commands must produce.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "support/golden.hpp"
#include "support/interpreter_harness.hpp"
#include "vessik/catalog/texture_hash.hpp"

namespace Prism {
namespace {

using testing::expectGolden;
using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;

constexpr uint32_t kColorImage = 0x100000, kDepthImage = 0x140000, kTexture = 0x80000, kPalette = 0x81000;
// One cycle: colour and alpha are texel 0.
constexpr g::Command kTexel0 = e::combine(0xFFFFFF, 0xFFFFFE7F);
constexpr uint32_t kOneCycle = 0, kCopy = 2u << 20, kFill = 3u << 20, kTlutRgba16 = 2u << 14;

void pattern(Harness& h, uint32_t address, uint32_t bytes, uint32_t seed) {
    for (uint32_t i = 0; i < bytes; i++) {
        h.memory.byte(address + i, uint8_t(i * seed + (i >> 5) * 3 + seed));
    }
}

// A texture rectangle in the F3DEX2 form, with its two half commands.
void texrect(ListWriter& list, int ulx, int uly, int lrx, int lry, int tile, int s, int t, int dsdx, int dtdy) {
    list << g::command(g::rdp::TEXRECT, (uint32_t(lrx) << 12) | uint32_t(lry),
                       (uint32_t(tile) << 24) | (uint32_t(ulx) << 12) | uint32_t(uly))
         << e::f3dex2::rdpHalf1((uint32_t(s) << 16) | uint32_t(t)) << e::f3dex2::rdpHalf2((uint32_t(dsdx) << 16) | uint32_t(dtdy));
}

const Workload& finish(Harness& h, GBIFamily family, const ListWriter& list) {
    h.runTask(family, list);
    return h.state.submittedWorkload();
}

std::vector<const DrawCall*> draws(const Workload& w) {
    std::vector<const DrawCall*> out;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        for (uint32_t j = 0; j < w.fbPairs[p].projectionCount; j++) {
            for (uint32_t k = 0; k < w.fbPairs[p].projections[j].drawCallCount; k++) {
                out.push_back(&w.fbPairs[p].projections[j].drawCalls[k]);
            }
        }
    }
    return out;
}

// The program's HUD writes a block of extended commands that leaves the game's state as it was.
TEST(GoldenRdpTest, HudBlockOfExtendedCommands) {
    Harness h;
    pattern(h, kTexture, 512, 5);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << g::command(g::rdp::SETZIMG, 0, kDepthImage)
         << e::scissor(0, 0, 0, 320 * 4, 240 * 4) << e::primColor(0, 0, 0x11223344)
         << g::Command{0xE0525464, 0x10000064} << g::Command{0x64000027, 0} << g::Command{0x64000019, 0}
         << g::Command{0x6400001B, 0}
         // Right-aligned rectangles: both origins at the screen's right edge (1024), 80 pixels back.
         << g::Command{0x64000006, 1024u | (1024u << 12)} << g::Command{0xFEC00000, 0xFEC00000}
         << g::Command{0x6400000E, 1}
         << e::f3dex2::rdpSetOtherMode((2u << 12), 0x0C184240) << kTexel0 << e::primColor(0, 0, 0xFFFFFFFF)
         << e::image(g::rdp::SETTIMG, 0, 2, 1, kTexture) << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 255, 512) << g::command(g::rdp::RDPPIPESYNC)
         << e::setTile(0, 0, 2, 4, 0, 0, 0, 4, 0, 0, 4, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 15 * 4, 15 * 4);
    texrect(list, 0, 8 * 4, 16 * 4, 24 * 4, 0, 0, 0, 0x400, 0x400);
    list << g::command(g::rdp::RDPPIPESYNC) << g::Command{0x6400001C, 0} << g::Command{0x6400001A, 0}
         << g::Command{0x64000028, 0} << e::fullSync() << e::f3dex2::endDl();
    const Workload& w = finish(h, GBIFamily::F3DEX2, list);

    // The game's prim colour, other mode and combine are back.
    EXPECT_EQ(h.rdp().primColorStackSize, 1);
    EXPECT_EQ(h.rdp().primColorStack[0].x, 0x11 / 255.0f);
    EXPECT_EQ(h.rdp().combineStackSize, 1);
    EXPECT_EQ(h.rdp().combine(), 0u);
    std::vector<const DrawCall*> d = draws(w);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->rect, FixedPointRect(1280 - 320, 32, 1280 - 320 + 64, 96));
    EXPECT_EQ(d[0]->rectLeftOrigin, 1024);
    EXPECT_EQ(d[0]->rectRightOrigin, 1024);
    EXPECT_NE(d[0]->renderParams.flags & (1u << 27), 0u); // marked for upscaling
    // The sampled tile's texture is the content hash of TMEM as the block load lays it out:
    // 16 rows of 32 bytes, every odd row with its 32-bit halves swapped.
    uint8_t tmem[4096] = {};
    for (uint32_t i = 0; i < 512; i++) {
        uint32_t row = i / 32;
        tmem[(row & 1) != 0 ? i ^ 4 : i] = uint8_t(i * 5 + (i >> 5) * 3 + 5);
    }
    vessik::catalog::Tile tile;
    tile.size = 2;
    tile.line = 4;
    ASSERT_EQ(w.drawData.callTiles.size(), 1u);
    EXPECT_EQ(w.drawData.callTiles[0].texture, vessik::catalog::texture_hash(tmem, tile, 16, 16, 0, 5));
    expectGolden("hud_block", w);
}

TEST(GoldenRdpTest, TexturedDrawsFromTileBlockAndPaletteLoads) {
    Harness h;
    pattern(h, kTexture, 0x1000, 7);
    pattern(h, kPalette, 32, 11);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::scissor(0, 0, 0, 320 * 4, 240 * 4) << kTexel0
         << e::f3dex2::rdpSetOtherMode(kOneCycle, 0)
         // A 16 x 8 tile out of a 64-wide RGBA16 image, from (8, 4).
         << e::image(g::rdp::SETTIMG, 0, 2, 64, kTexture) << e::setTile(0, 0, 2, 4, 0, 0, 0, 3, 0, 0, 4, 0)
         << e::tileSize(g::rdp::LOADTILE, 0, 8 * 4, 4 * 4, 23 * 4, 11 * 4);
    texrect(list, 0, 0, 64, 32, 0, 8 << 5, 4 << 5, 0x400, 0x400);
    // An I8 block of 32 x 8 (line 4), dxt for 4-word lines.
    list << e::image(g::rdp::SETTIMG, 4, 1, 1, kTexture + 0x800) << e::setTile(7, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 255, 512) << e::setTile(0, 4, 1, 4, 0, 0, 0, 3, 0, 0, 5, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 7 * 4);
    texrect(list, 80, 0, 208, 32, 0, 0, 0, 0x400, 0x400);
    // A CI4 texture with a 16-entry RGBA16 palette at TMEM word 256 (palette 0).
    list << e::image(g::rdp::SETTIMG, 0, 2, 1, kPalette) << e::setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADTLUT, 7, 0, 0, 15 * 4, 0) << e::f3dex2::rdpSetOtherMode(kOneCycle | kTlutRgba16, 0)
         << e::image(g::rdp::SETTIMG, 2, 1, 1, kTexture + 0xC00) << e::setTile(7, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 127, 1024) << e::setTile(0, 2, 0, 2, 0, 0, 0, 3, 0, 0, 4, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 15 * 4, 7 * 4);
    texrect(list, 240, 0, 304, 32, 0, 0, 0, 0x400, 0x400);
    list << e::fullSync() << e::f3dex2::endDl();
    const Workload& w = finish(h, GBIFamily::F3DEX2, list);

    ASSERT_EQ(w.drawData.loadOperations.size(), 4u);
    EXPECT_EQ(w.drawData.loadOperations[2].type, uint32_t(LoadTLUT));
    std::vector<const DrawCall*> d = draws(w);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[2]->loadStart, 2);
    EXPECT_EQ(d[2]->loadCount, 2);
    std::vector<uint64_t> textures;
    for (const DrawCallTile& t : w.drawData.callTiles) {
        if (t.used != 0) {
            textures.push_back(t.texture);
        }
    }
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_NE(textures[0], textures[1]);
    EXPECT_NE(textures[1], textures[2]);
    EXPECT_EQ(w.drawData.callTiles.back().tlutMode, kTlutRgba16);
    // The palette sits at TMEM 2048, each entry four times.
    EXPECT_EQ(h.rdp().tmem[2048], h.rdp().tmem[2050]);
    expectGolden("textured_loads", w);
}

TEST(GoldenRdpTest, FillAndCopyRectangles) {
    Harness h;
    pattern(h, kTexture, 0x800, 3);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::scissor(0, 0, 0, 320 * 4, 240 * 4)
         << e::f3dex2::rdpSetOtherMode(kFill, 0) << g::command(g::rdp::SETFILLCOLOR, 0, 0x00010001)
         << g::command(g::rdp::FILLRECT, (319u << 14) | (239u << 2), 0)
         << e::f3dex2::rdpSetOtherMode(kCopy, 0) << e::image(g::rdp::SETTIMG, 0, 2, 32, kTexture)
         << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0) << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 511, 256)
         << e::setTile(0, 0, 2, 8, 0, 0, 0, 4, 0, 0, 5, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 15 * 4);
    texrect(list, 40 * 4, 40 * 4, 71 * 4, 55 * 4, 0, 0, 0, 0x1000, 0x400);
    list << e::fullSync() << e::f3dex2::endDl();
    const Workload& w = finish(h, GBIFamily::F3DEX2, list);
    std::vector<const DrawCall*> d = draws(w);
    ASSERT_EQ(d.size(), 2u);
    // Fill mode includes the last pixel (1279, 959); "Fix LR with Scissor" then reaches the edge.
    EXPECT_EQ(d[0]->rect, FixedPointRect(0, 0, 1280, 960));
    EXPECT_EQ(d[0]->fillColor, 0x00010001u);
    EXPECT_EQ(d[1]->rect, FixedPointRect(160, 160, 287, 223));
    EXPECT_EQ(d[1]->rectDsdx, 0x400);
    EXPECT_EQ(w.fbPairs[0].cycleCounts[3], 1u);
    EXPECT_EQ(w.fbPairs[0].cycleCounts[2], 1u);
    expectGolden("fill_copy_rects", w);
}

TEST(GoldenRdpTest, S2dexBackgrounds) {
    Harness h;
    h.state.enhancementConfiguration.framebufferFastPath = false;
    pattern(h, kTexture, 64 * 2 * 20, 13);
    // A copied background of 64 x 20 in strips of 8 lines, and the same image scaled by 1.5.
    const uint32_t copy = 0x20000, scaled = 0x20040;
    auto record = [&](uint32_t at, uint16_t scaleW, uint16_t scaleH, int16_t frameY) {
        const uint16_t halves[] = {0, 64 * 4, 0, 64 * 4, 0, 20 * 4, uint16_t(frameY), 20 * 4};
        for (uint32_t i = 0; i < 8; i++) {
            h.memory.half(at + 2 * i, halves[i]);
        }
        h.memory.word(at + 16, kTexture);
        h.memory.byte(at + 22, 0);
        h.memory.byte(at + 23, 2);
        h.memory.half(at + 28, scaleW);
        h.memory.half(at + 30, scaleH);
    };
    record(copy, 0, 8 * 4, 0);
    record(scaled, 683, 683, 100 * 4);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::scissor(0, 0, 0, 320 * 4, 240 * 4)
         << g::command(g::rdp::RDPSETOTHERMODE, kCopy, 0) << g::command(g::s2dex2::BG_COPY, 0, copy)
         << g::command(g::rdp::RDPSETOTHERMODE, kOneCycle, 0) << g::command(g::s2dex2::BG_1CYC, 0, scaled)
         << e::fullSync() << g::command(g::s2dex2::ENDDL);
    const Workload& w = finish(h, GBIFamily::S2DEX2, list);
    std::vector<const DrawCall*> d = draws(w);
    ASSERT_GE(d.size(), 4u);
    // Two whole strips and the last 4 lines.
    EXPECT_EQ(d[0]->rect, FixedPointRect(0, 0, 255, 31));
    EXPECT_EQ(d[2]->rect, FixedPointRect(0, 64, 255, 79));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(d[size_t(i)]->rectDsdx, 0x400); // copy mode: 4.0 read as one texel a pixel
    }
    // The scaled one draws at its frame, 1024/683 of a texel a pixel.
    EXPECT_EQ(d[3]->rect.uly, 400);
    EXPECT_EQ(d[3]->rectDsdx, 683);
    expectGolden("s2dex_backgrounds", w);
}

} // namespace
} // namespace Prism
