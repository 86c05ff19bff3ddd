// The RDP's setters and stacks, rectangles, and raw RDP lists with their triangles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

constexpr uint32_t kColorImage = 0x100000;

bool raised(const State& s, uint32_t bit) { return (s.changeBits & (1u << bit)) != 0; }

TEST(RdpStateTest, ImagesStacksKeysScissorsAndCombine) {
    Harness h;
    RDP& rdp = h.rdp();
    State& s = h.state;
    rdp.setColorImage(0, 2, 320, kColorImage);
    rdp.checkFramebufferPair();
    rdp.setColorImage(0, 2, 320, kColorImage);
    EXPECT_FALSE(rdp.colorImageChanged); // no new pair for the same image

    struct {
        uint32_t address;
        bool extended;
        uint32_t stored;
    } masks[] = {{0x82000000, false, 0}, {0x82000000, true, 0x02000000}, {0x02000000, true, 0}, {0x02000000, false, 0}};
    for (auto m : masks) {
        s.extendedRdramAddressing = m.extended;
        rdp.setDepthImage(0x12345678);
        rdp.setDepthImage(m.address);
        EXPECT_EQ(rdp.depthImageAddress, m.stored) << std::hex << m.address << " " << m.extended;
    }
    s.extendedRdramAddressing = 0;

    for (int i = 0; i < 17; i++) {
        rdp.pushEnvColor();
    }
    EXPECT_EQ(rdp.envColorStackSize, 16);
    while (rdp.envColorStackSize > 1) {
        rdp.popEnvColor();
    }
    s.changeBits = 0;
    rdp.popEnvColor();
    EXPECT_EQ(s.changeBits, 0u);
    rdp.pushPrimColor();
    rdp.setPrimColor(128, 16, 0xFF000080);
    rdp.popPrimColor();
    EXPECT_TRUE(raised(s, ChangePrimColor));
    EXPECT_EQ(rdp.primColorStack[0], float4{});
    EXPECT_EQ(rdp.primLODStack[0].x, 0.0f);

    rdp.setKeyR(51, 102, 0xFFF);
    rdp.setKeyGB(153, 204, 0xFFF, 255, 0, 0xFFF);
    EXPECT_EQ(rdp.keyCenter.x, 51 / 255.0f);
    EXPECT_EQ(rdp.keyCenter.y, 153 / 255.0f);
    EXPECT_EQ(rdp.keyCenter.z, 1.0f);
    EXPECT_EQ(rdp.keyScale.x, 102 / 255.0f);

    ExtendedAlignment right;
    right.rightOrigin = 1024;
    rdp.setScissorAlign(right);
    rdp.setScissor(0, 0, 0, 320 * 4, 240 * 4);
    EXPECT_EQ(rdp.scissor(), FixedPointRect(0, 0, 320 * 4 + 1280, 240 * 4));
    EXPECT_EQ(rdp.scissorRightOrigins[0], 1024);

    rdp.setCombine(0x00000001FC000000ull);
    s.changeBits = 0;
    rdp.setCombine(0x80000001FC000000ull);
    EXPECT_TRUE(raised(s, ChangeCombine));
}

// A rectangle's draw after drawRect, as the State holds it until the next flush.
struct RectCase {
    std::string name;
    uint32_t cycle; // other mode H bits 20-21
    bool fixLR;
    FixedPointRect scissor;
    bool texture;
    std::array<int32_t, 4> rect;
    int16_t dsdx, dtdy;
    bool flip;
    // Expected
    FixedPointRect drawn;
    int16_t rectDsdx;
    std::array<float, 4> st; // s0, t0, s1, t1
};

TEST(RectangleTest, ClippingAlignmentAndTextureCoordinates) {
    const FixedPointRect screen(0, 0, 1280, 960);
    const std::vector<RectCase> cases = {
        {"fill includes its lower right pixel", 3, false, screen, false, {0, 0, 319 * 4, 239 * 4}, 0, 0, false,
         {0, 0, 1279, 959}, 0, {0, 0, 0, 0}},
        {"copy reads one texel a pixel", 2, false, screen, true, {0, 0, 64, 64}, 0x1000, 0x400, false,
         {0, 0, 67, 67}, 0x400, {0, 0, 17, 17}},
        {"right edge just short of the scissor reaches it", 0, true, screen, true, {0, 0, 1276, 64}, 0x400, 0x400,
         false, {0, 0, 1280, 64}, 0x400, {0, 0, 320, 16}},
        {"further off stays", 0, true, screen, true, {0, 0, 1275, 64}, 0x400, 0x400, false, {0, 0, 1275, 64}, 0x400,
         {0, 0, 319, 16}},
        {"half-pixel top shifts t", 0, false, screen, true, {0, 2, 64, 66}, 0x400, 0x400, false, {0, 2, 64, 66},
         0x400, {0, 1, 16, 17}},
        {"flip swaps the spans", 0, false, screen, true, {0, 0, 64, 32}, 0x400, 0x800, true, {0, 0, 64, 32}, 0x400,
         {0, 0, 8, 32}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        RDP& rdp = h.rdp();
        h.state.enhancementConfiguration.fixRectLR = c.fixLR;
        rdp.setColorImage(0, 2, 320, kColorImage);
        rdp.setOtherMode(c.cycle << 20, 0);
        rdp.setScissor(0, c.scissor.ulx, c.scissor.uly, c.scissor.lrx, c.scissor.lry);
        if (c.texture) {
            rdp.textureRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3], 0, 0, 0, c.dsdx, c.dtdy, c.flip);
        } else {
            rdp.fillRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        }
        const DrawCall& draw = h.state.drawCall;
        EXPECT_EQ(draw.triangleCount, 2);
        EXPECT_EQ(draw.rect, c.drawn);
        EXPECT_EQ(draw.rectDsdx, c.rectDsdx);
        const std::vector<float>& tc = h.workload().drawData.rawTexcoords;
        ASSERT_EQ(tc.size(), 12u);
        const float s0 = c.st[0], t0 = c.st[1], s1 = c.st[2], t1 = c.st[3];
        EXPECT_EQ((std::array<float, 2>{tc[0], tc[1]}), (std::array<float, 2>{s0, t0}));
        EXPECT_EQ((std::array<float, 2>{tc[6], tc[7]}), (std::array<float, 2>{s1, t1}));
        // The second vertex steps along s, or along t when flipped.
        EXPECT_EQ((std::array<float, 2>{tc[2], tc[3]}), (std::array<float, 2>{c.flip ? s0 : s1, c.flip ? t1 : t0}));
    }
}

TEST(RectangleTest, ScissorsBoundTheDrawnAreasAndSampledTexels) {
    Harness h;
    RDP& rdp = h.rdp();
    rdp.setColorImage(0, 2, 320, kColorImage);
    rdp.setScissor(0, 0, 0, 400, 400);
    rdp.setTile(0, 0, 2, 8, 0, 0, 0, 0, 5, 5, 0, 0);
    rdp.setOtherMode(2u << 20, 0); // copy mode samples one tile
    // Outside the scissor: two triangles, but no drawn area and no sampled texels.
    rdp.textureRect(800, 800, 880, 880, 0, 0, 0, 0x1000, 0x400, false);
    const FramebufferPair& pair = h.workload().currentFramebufferPair();
    EXPECT_EQ(h.state.drawCall.triangleCount, 2);
    EXPECT_TRUE(pair.drawColorRect.isNull());
    ASSERT_EQ(h.state.drawCall.tileCount, 1u);
    EXPECT_TRUE(h.workload().drawData.callTiles[h.state.drawCall.tileIndex].sampledRect.isNull());
    // Half inside: the sampled texels stop at the scissor (copy mode includes the last row).
    rdp.textureRect(360, 0, 440, 40, 0, 0, 0, 0x1000, 0x400, false);
    EXPECT_EQ(pair.drawColorRect, FixedPointRect(360, 0, 400, 43));
    const FixedPointRect& sampled = h.workload().drawData.callTiles[h.state.drawCall.tileIndex].sampledRect;
    EXPECT_EQ(sampled, FixedPointRect(0, 0, 10, 11));
    // An empty rectangle adds nothing.
    rdp.setOtherMode(0, 0);
    size_t vertices = h.workload().drawData.rawPositions.size();
    rdp.fillRect(40, 40, 40, 80);
    EXPECT_EQ(h.workload().drawData.rawPositions.size(), vertices);
}

TEST(RectangleTest, ADisplayListTextureRectangleConsumesItsTwoHalfCommands) {
    Harness h;
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::f3dex2::rdpHalf1(0x1111)
         << g::command(g::rdp::TEXRECT, (64u << 12) | 64, 0) << e::f3dex2::rdpHalf1((32u << 16) | 64)
         << e::f3dex2::rdpHalf2(0x04000400) << e::f3dex2::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_EQ(h.state.rdpHalf1, 0x1111u);
    const std::vector<float>& tc = h.workload().drawData.rawTexcoords;
    ASSERT_EQ(tc.size(), 12u);
    EXPECT_EQ(tc[0], 1.0f); // s = 32 in s10.5
    EXPECT_EQ(tc[1], 2.0f);
}

// Raw RDP lists.

void words(testing::GameMemory& m, uint32_t address, const std::vector<uint32_t>& w) {
    for (size_t i = 0; i < w.size(); i++) {
        m.word(address + uint32_t(i) * 4, w[i]);
    }
}

TEST(RawRdpTest, ACommandCutAtTheEndOfAListCompletesFromTheNext) {
    Harness h;
    // SETCIMG, then a texture rectangle whose second word is in the next list.
    words(h.memory, 0x2000, {0x3F10013F, kColorImage, 0x24000000 | (64u << 12) | 64, 0, (64u << 16) | 32, 0x04000400});
    h.interpreter.runRDPList(0x2000, h.memory.data() + 0x2000, h.memory.data() + 0x2010);
    EXPECT_EQ(h.state.drawCall.triangleCount, 0);
    EXPECT_EQ(h.rdp().partialBytesMissing, 8u);
    h.interpreter.runRDPList(0x2010, h.memory.data() + 0x2010, h.memory.data() + 0x2018);
    EXPECT_EQ(h.state.drawCall.triangleCount, 2);
    EXPECT_EQ(h.rdp().partialBytesMissing, 0u);
    const std::vector<float>& tc = h.workload().drawData.rawTexcoords;
    ASSERT_EQ(tc.size(), 12u);
    EXPECT_EQ(tc[0], 2.0f);
    EXPECT_EQ(tc[1], 1.0f);
}

// Eight words of a coefficient block: for four channels their value, x step and edge step (16.16).
std::vector<uint32_t> block(const std::array<std::array<int32_t, 3>, 4>& c) {
    auto pack = [&](int which, bool fraction) {
        uint32_t h[4];
        for (int k = 0; k < 4; k++) {
            uint32_t v = uint32_t(c[size_t(k)][size_t(which)]);
            h[k] = fraction ? v & 0xFFFF : v >> 16;
        }
        return std::array<uint32_t, 2>{(h[0] << 16) | h[1], (h[2] << 16) | h[3]};
    };
    std::vector<uint32_t> out;
    for (auto [which, fraction] : {std::pair{0, false}, {1, false}, {0, true}, {1, true}, {2, false}, {2, false},
                                   {2, true}, {2, true}}) {
        auto w = pack(which, fraction);
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

TEST(RawRdpTest, TrianglesEvaluateTheirEdgeCoefficientsAtEachVertex) {
    // YH 2.5, YM 10, YL 20; the major edge starts at x 5 and steps 0.5 a line; XL 30.
    const std::vector<uint32_t> edges = {0, (40u << 16) | 10, 30u << 16, 0, 5u << 16, 0x8000, 0, 0};
    auto run = [&](uint8_t opcode, const std::vector<uint32_t>& extra, uint32_t otherModeH) {
        Harness h;
            h.rdp().setColorImage(0, 2, 320, kColorImage);
        h.rdp().setOtherMode(otherModeH, 0);
        std::vector<uint32_t> w = edges;
        w[0] = (uint32_t(opcode) << 24) | (1u << 19) | (2u << 16) | 80;
        w.insert(w.end(), extra.begin(), extra.end());
        words(h.memory, 0x2000, w);
        h.interpreter.runRDPList(0x2000, h.memory.data() + 0x2000, h.memory.data() + 0x2000 + 4 * w.size());
        EXPECT_EQ(h.state.drawCall.triangleCount, 1);
        EXPECT_EQ(h.state.textureTile, 2);
        EXPECT_EQ(h.state.textureLevels, 2);
        return h.workload().drawData;
    };
    // No coefficients: zero colours and texture coordinates, depth 0 and w 1.
    DrawData plain = run(0x08, {}, 0);
    EXPECT_EQ(plain.rawPositions, (std::vector<float>{5.25f, 2.5f, 0, 1, 14, 20, 0, 1, 30, 10, 0, 1}));
    EXPECT_EQ(plain.rawColors, std::vector<float>(12, 0.0f));
    EXPECT_EQ(plain.rawTexcoords, std::vector<float>(6, 0.0f));

    // Shade: red 255 falling 1 a line, and rising 2 a pixel across; vertex 2 lies 21 pixels right
    // of the major edge and 8 lines below its top.
    std::vector<uint32_t> shade = block({{{255 << 16, 2 << 16, -(1 << 16)}, {0, 0, 0}, {128 << 16, 0, 0}, {255 << 16, 0, 0}}});
    DrawData shaded = run(0x0C, shade, 0);
    EXPECT_EQ(shaded.rawColors[0], (255 - 0.5f) / 255.0f);
    EXPECT_EQ(shaded.rawColors[4], (255 - 18.0f) / 255.0f);
    EXPECT_EQ(shaded.rawColors[8], (255 - 8.0f + 42.0f) / 255.0f);
    EXPECT_EQ(shaded.rawColors[10], 128 / 255.0f);

    // Texture without perspective: s / 16. Depth: Z + DzDe e + DzDx d in 2^-31 units.
    std::vector<uint32_t> texture = block({{{64 << 16, 0, 0}, {32 << 16, 0, 16 << 16}, {1 << 16, 0, 0}, {0, 0, 0}}});
    std::vector<uint32_t> depth = {0x40000000, 0, 0x01000000, 0};
    texture.insert(texture.end(), depth.begin(), depth.end());
    DrawData textured = run(0x0B, texture, 0);
    EXPECT_EQ(textured.rawTexcoords[0], 4.0f);
    EXPECT_EQ(textured.rawTexcoords[1], (32 + 16 * 0.5f) / 16.0f);
    EXPECT_EQ(textured.rawPositions[2], 0.5f + 0.5f * float(0x01000000) / float(1u << 31));
    // With perspective: s / w x 1024 and w = 65536000 / W.
    DrawData perspective = run(0x0A, std::vector<uint32_t>(texture.begin(), texture.begin() + 16), 1u << 19);
    EXPECT_EQ(perspective.rawTexcoords[0], 64.0f * 1024.0f);
    EXPECT_EQ(perspective.rawPositions[3], 65536000.0f);
}

} // namespace
} // namespace Prism
