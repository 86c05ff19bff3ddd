// TMEM as the loads lay it out, byte for byte: each case loads a texture whose console bytes
// name their own address, replays the recorded load and checks named TMEM bytes against the
// source byte the layout puts there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;

constexpr uint32_t kTexture = 0x80000;

// The console byte at texture offset i.
uint8_t source(uint32_t i) { return uint8_t(i * 7 + 3 + (i >> 8)); }

void writeTexture(Harness& h, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i++) {
        h.memory.byte(kTexture + i, source(i));
    }
}

// Runs one list and replays the loads it recorded into a cleared TMEM.
void runAndReplay(Harness& h, const ListWriter& list) {
    h.runTask(GBIFamily::F3DEX2, list);
    std::fill(std::begin(h.rdp().tmem), std::end(h.rdp().tmem), 0);
    for (const LoadOperation& op : h.workload().drawData.loadOperations) {
        h.rdp().replayLoad(op);
    }
}

struct Expect {
    uint32_t tmem;
    int32_t sourceOffset; // -1: the byte stays 0
};

struct Case {
    std::string name;
    uint8_t fmt, siz;
    uint16_t width; // of the texture image, pixels
    uint16_t line, tmemWord;
    g::Command load;
    std::vector<Expect> expect;
};

TEST(TmemLoadsTest, LoadsLayTmemOutByteForByte) {
    using g::rdp::LOADBLOCK;
    using g::rdp::LOADTILE;
    using g::rdp::LOADTLUT;
    const std::vector<Case> cases = {
        // RGBA16 32 x 32, line 8: 2048 bytes; odd rows have their 32-bit halves swapped.
        {"tile rgba16",
         0, 2, 32, 8, 0,
         e::tileSize(LOADTILE, 7, 0, 0, 31 * 4, 31 * 4),
         {{0, 0}, {7, 7}, {63, 63}, {64, 64 + 4}, {68, 64}, {71, 67}, {128, 128}, {2047, 31 * 64 + 59}, {2048, -1}}},
        // RGBA32: red and green in the low half, blue and alpha at the same offset + 2048.
        {"tile rgba32 split",
         0, 3, 8, 4, 0,
         e::tileSize(LOADTILE, 7, 0, 0, 7 * 4, 1 * 4),
         {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {2048, 2}, {2049, 3}, {2050, 6}, {2051, 7},
          // row 1 (32 bytes on, pitch 32) swapped: its first texel lands at + 4
          {32 + 4, 32}, {32, 40}, {2048 + 32 + 4, 34}}},
        // 64 rows at a 128-byte pitch: 32 rows fit, so only the last 32 are copied, the first of
        // them at TMEM 0 without swizzle (32 skipped rows is even).
        {"tile taller than tmem",
         0, 2, 64, 16, 0,
         e::tileSize(LOADTILE, 7, 0, 0, 63 * 4, 63 * 4),
         {{0, 32 * 128}, {128 + 4, 33 * 128}, {4095, 63 * 128 + 127 - 4}}},
        // A tile from inside the image: start at (uls, ult), rows one image row apart.
        {"tile offset",
         0, 2, 64, 2, 3,
         e::tileSize(LOADTILE, 7, 4 * 4, 2 * 4, 11 * 4, 3 * 4),
         {{24, 2 * 128 + 8}, {24 + 16 + 4, 3 * 128 + 8}}},
        // Blocks: dxt 0x800 ends a line after every word, so the swizzle toggles each word.
        {"block dxt 0x800",
         0, 2, 32, 0, 0,
         e::tileSize(LOADBLOCK, 7, 0, 0, 15, 0x800),
         {{0, 0}, {8 + 4, 8}, {8, 12}, {16, 16}, {24 + 4, 24}}},
        {"block dxt 0",
         0, 2, 32, 0, 0,
         e::tileSize(LOADBLOCK, 7, 0, 0, 15, 0),
         {{8, 8}, {24, 24}, {31, 31}}},
        // A block wraps at the end of TMEM.
        {"block wraps",
         0, 2, 32, 0, 508,
         e::tileSize(LOADBLOCK, 7, 0, 0, 31, 0),
         {{4064, 0}, {4095, 31}, {0, 32}, {31, 63}, {32, -1}}},
        // A palette: 16 entries at word 256, each 16-bit entry four times in its 64-bit word.
        {"tlut",
         0, 2, 16, 0, 256,
         e::tileSize(LOADTLUT, 7, 0, 0, 15 * 4, 0),
         {{2048, 0}, {2049, 1}, {2050, 0}, {2055, 1}, {2048 + 8 * 15 + 6, 30}, {2048 + 128, -1}, {0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        writeTexture(h, 0x4000);
        ListWriter list(h.memory, 0x1000);
        list << e::image(g::rdp::SETTIMG, c.fmt, c.siz, c.width, kTexture)
             << e::setTile(7, c.fmt, c.siz, c.line, c.tmemWord, 0, 0, 0, 0, 0, 0, 0) << c.load
             << e::f3dex2::endDl();
        runAndReplay(h, list);
        ASSERT_EQ(h.workload().drawData.loadOperations.size(), 1u);
        for (const Expect& x : c.expect) {
            uint8_t want = x.sourceOffset < 0 ? 0 : source(uint32_t(x.sourceOffset));
            EXPECT_EQ(h.rdp().tmem[x.tmem], want) << "TMEM byte " << x.tmem;
        }
    }
}

TEST(TmemLoadsTest, RejectedLoadsAndAddressesPastGameMemory) {
    // A reversed tile or block is dropped without a word but keeps its coordinates; a reversed
    // palette ends the list as a fault.
    Harness h;
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETTIMG, 0, 2, 32, kTexture) << e::setTile(7, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADTILE, 7, 8, 0, 4, 4) << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 2048, 0)
         << e::tileSize(g::rdp::LOADTLUT, 7, 8, 0, 4, 0) << e::tileSize(g::rdp::LOADTILE, 7, 0, 0, 4, 4)
         << e::f3dex2::endDl();
    ::testing::internal::CaptureStderr();
    h.runTask(GBIFamily::F3DEX2, list);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(h.workload().drawData.loadOperations.empty());
    EXPECT_EQ(h.rdp().tiles[7].uls, 8u);
    EXPECT_EQ(h.rdp().tiles[7].lrs, 4u);
    EXPECT_NE(err.find("LOADTLUT with a reversed range"), std::string::npos);

    // Texels past the usable game memory read as zeros.
    Harness small;
    const uint32_t end = small.memory.size();
    for (uint32_t i = 0; i < 16; i++) {
        small.memory.byte(end - 16 + i, uint8_t(0xA0 + i));
    }
    ListWriter edge(small.memory, 0x1000);
    edge << e::image(g::rdp::SETTIMG, 0, 2, 32, end - 16) << e::setTile(7, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 31, 0) << e::f3dex2::endDl();
    runAndReplay(small, edge);
    EXPECT_EQ(small.rdp().tmem[0], 0xA0);
    EXPECT_EQ(small.rdp().tmem[15], 0xAF);
    EXPECT_EQ(small.rdp().tmem[16], 0);
    EXPECT_EQ(small.rdp().tmem[63], 0);
}

// Two rectangles with a load between them: the end of frame replays the load between them, so
// each samples what TMEM held at its draw.
TEST(TmemLoadsTest, EachDrawSeesTheTmemOfItsLoads) {
    auto frame = [](bool sameTexture) {
        Harness h;
        writeTexture(h, 0x2000);
        ListWriter list(h.memory, 0x1000);
        const uint32_t second = sameTexture ? kTexture : kTexture + 0x800;
        list << e::image(g::rdp::SETCIMG, 0, 2, 320, 0x100000) << e::scissor(0, 0, 0, 320 * 4, 240 * 4)
             << e::f3dex2::rdpSetOtherMode(2u << 20, 0) // copy mode samples texel 0
             << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0) << e::setTile(0, 0, 2, 8, 0, 0, 0, 5, 0, 0, 5, 0)
             << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 31 * 4)
             << e::image(g::rdp::SETTIMG, 0, 2, 32, kTexture)
             << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 1023, 256)
             << g::command(g::rdp::TEXRECT, (40u << 12) | 40, (0u << 24) | (8u << 12) | 8)
             << e::f3dex2::rdpHalf1(0) << e::f3dex2::rdpHalf2(0x04000400)
             << e::image(g::rdp::SETTIMG, 0, 2, 32, second) << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 1023, 256)
             << g::command(g::rdp::TEXRECT, (80u << 12) | 80, (0u << 24) | (48u << 12) | 48)
             << e::f3dex2::rdpHalf1(0) << e::f3dex2::rdpHalf2(0x04000400) << e::fullSync() << e::f3dex2::endDl();
        h.runTask(GBIFamily::F3DEX2, list);
        const DrawData& d = h.state.submittedWorkload().drawData;
        std::vector<uint64_t> textures;
        for (const DrawCallTile& t : d.callTiles) {
            if (t.used != 0) {
                textures.push_back(t.texture);
            }
        }
        return textures;
    };
    std::vector<uint64_t> different = frame(false), same = frame(true);
    ASSERT_EQ(different.size(), 2u);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_NE(different[0], 0u);
    EXPECT_NE(different[0], different[1]);
    EXPECT_EQ(same[0], same[1]);
    EXPECT_EQ(same[0], different[0]);
}

} // namespace
} // namespace Prism
