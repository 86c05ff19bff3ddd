// The end of frame: render flags, diagnostics in developer mode, materials, stamps, the hand-over
// to the workload queue and the reset for the next frame.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "prism/render/workload_queue.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;

constexpr uint32_t kColorImage = 0x100000;
constexpr uint32_t kCopy = 2u << 20, kFill = 3u << 20, kTwoCycle = 1u << 20, kTextureLod = 1u << 16;

// Draws collected from the submitted workload, in order.
std::vector<const DrawCall*> draws(const Workload& w) {
    std::vector<const DrawCall*> out;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        for (uint32_t j = 0; j < w.fbPairs[p].projectionCount; j++) {
            const Projection& pr = w.fbPairs[p].projections[j];
            for (uint32_t k = 0; k < pr.drawCallCount; k++) {
                out.push_back(&pr.drawCalls[k]);
            }
        }
    }
    return out;
}

void begin(Harness& h) {
    h.rdp().setColorImage(0, 2, 320, kColorImage);
    h.rdp().setScissor(0, 0, 0, 1280, 960);
}

void rect(Harness& h, uint32_t otherModeH, uint32_t otherModeL, int16_t dsdx = 0x400) {
    h.rdp().setOtherMode(otherModeH, otherModeL);
    h.rdp().textureRect(0, 0, 64, 64, 0, 0, 0, dsdx, 0x400, false);
}

TEST(EndOfFrameTest, AnEmptyFrameIsStampedAndSubmittedAndTheStateReset) {
    Harness h;
    WorkloadQueue queue;
    h.state.setWorkloadQueue(&queue);
    for (int i = 0; i < 3; i++) {
        h.state.viHistory.pushValue(2);
    }
    VI vi;
    vi.status = 2;
    vi.width = 320;
    vi.hStart = (108u << 16) | 748;
    vi.vStart = (37u << 16) | 511;
    vi.xScale = 512;
    vi.yScale = 1024;
    h.state.viHistory.push(vi, 320);
    h.state.frameRateOverride = 20;
    h.state.texcoordWrap[0] = 4;
    h.interpreter.extendedOpcode = 0x64;
    h.state.endFrame();
    const Workload& first = queue.slot(0);
    EXPECT_EQ(first.workloadId, 1u);
    EXPECT_EQ(first.gameRate, 20u);
    EXPECT_EQ(first.viInfo[0], 320u);
    EXPECT_EQ(first.viInfo[1], 240u);
    EXPECT_EQ(first.frameFloats[0], 4.0f);
    EXPECT_EQ(&h.state.submittedWorkload(), &first);
    EXPECT_EQ(&h.state.workload(), &queue.slot(1));
    EXPECT_EQ(h.state.frameRateOverride, -1);
    EXPECT_EQ(h.state.texcoordWrap[0], 8092.0f);
    EXPECT_EQ(h.interpreter.extendedOpcode, 0);
    // Without an override the VI history's steady rate counts.
    h.state.endFrame();
    EXPECT_EQ(queue.slot(1).workloadId, 2u);
    EXPECT_EQ(queue.slot(1).gameRate, 30u);
    // The ring is full now: the third frame waits for the render thread to finish slot 0.
    auto third = std::async(std::launch::async, [&] { h.state.endFrame(); });
    ASSERT_EQ(queue.takeWorkload(), 0);
    queue.finishWorkload(false);
    third.get();
    EXPECT_EQ(queue.slot(2).workloadId, 3u);
    EXPECT_EQ(queue.slot(3).interpreterFrame, 2u); // the third reset since the start
}

struct FlagCase {
    std::string name;
    uint32_t otherModeH, otherModeL;
    int16_t dsdx;
    UserConfiguration::Upscale2D upscale;
    uint32_t extendedFlags;
    uint32_t mask, expected;
};

TEST(EndOfFrameTest, RenderFlagsOfRectangles) {
    using U = UserConfiguration::Upscale2D;
    const uint32_t always = (1u << 0) | (1u << 1) | (1u << 3); // rectangle, no near clipping, smooth
    const std::vector<FlagCase> cases = {
        {"one texel a pixel is not upscaled when only scaled ones are", 0, 0, 0x400, U::ScaledOnly, 0,
         always | (1u << 27), always},
        {"a scaled rectangle is", 0, 0, 0x200, U::ScaledOnly, 0, 1u << 27, 1u << 27},
        {"the mark upscales under Original", 0, 0, 0x400, U::Original, 1, 1u << 27, 1u << 27},
        {"all", 0, 0, 0x400, U::All, 0, 1u << 27, 1u << 27},
        {"copy reads texel 0", kCopy, 0, 0x1000, U::All, 0, (1u << 17) | (1u << 18), 1u << 17},
        {"filtering choice 2 filters", 0, 0, 0x400, U::All, 2u << 1, 1u << 4, 1u << 4},
        {"choice 1 filters a bilinear draw", 2u << 12, 0, 0x400, U::All, 1u << 1, 1u << 4, 1u << 4},
        {"choice 1 leaves a point-sampled one", 0, 0, 0x400, U::All, 1u << 1, 1u << 4, 0},
        {"LOD marks scale LOD", kTextureLod, 0, 0x400, U::All, 1u << 3, 1u << 28, 1u << 28},
        {"without LOD no scale", 0, 0, 0x400, U::All, 1u << 3, 1u << 28, 0},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.state.userConfiguration.upscale2D = c.upscale;
        begin(h);
        h.rdp().setExtendedDrawField(0, 4, c.extendedFlags);
        rect(h, c.otherModeH, c.otherModeL, c.dsdx);
        h.state.endFrame();
        const Workload& w = h.state.submittedWorkload();
        ASSERT_EQ(w.drawData.renderParams.size(), 1u);
        EXPECT_EQ(w.drawData.renderParams[0].flags & c.mask, c.expected);
        EXPECT_EQ(draws(w)[0]->renderParams, w.drawData.renderParams[0]);
    }
}

TEST(EndOfFrameTest, BlenderAndTileChecksReportOnlyInDeveloperMode) {
    // Force blend, one cycle: P0 memory colour, A0 shade alpha, B0 memory alpha.
    const uint32_t readsMemory = (1u << 30) | (2u << 26) | (1u << 18) | (1u << 14);
    const uint32_t blendsOne = (1u << 30) | (2u << 26) | (0u << 18) | (1u << 14);
    for (bool developer : {false, true}) {
        Harness h;
        h.state.userConfiguration.developerMode = developer;
        begin(h);
        rect(h, 0, readsMemory);
        rect(h, 0, blendsOne);
        // A clamped tile whose right edge lies left of its left edge.
        h.rdp().setTile(0, 0, 2, 8, 0, 0, 0, 2, 0, 0, 0, 0);
        h.rdp().setTileSize(0, 40, 0, 20, 60);
        rect(h, kCopy, 0, 0x1000);
        h.state.endFrame();
        const Workload& w = h.state.submittedWorkload();
        if (!developer) {
            EXPECT_TRUE(w.checkMessages.empty());
            continue;
        }
        ASSERT_EQ(w.checkMessages.size(), 2u);
        EXPECT_EQ(w.checkMessages[0].kind, 1);
        EXPECT_EQ(w.checkMessages[0].text.rfind("Texture tile #", 0), 0u);
        EXPECT_NE(w.checkMessages[0].text.find("horizontal clamp"), std::string::npos);
        EXPECT_EQ(w.checkMessages[1].kind, 2);
        EXPECT_EQ(w.checkMessages[1].indices[2], 0u); // the first draw only
    }
}

TEST(EndOfFrameTest, TwoCycleBlendersAndLodTiles) {
    Harness h;
    begin(h);
    // Memory colour in both cycles, everything else 0: bit 5.
    rect(h, kTwoCycle, (1u << 22) | (1u << 20) | (1u << 14));
    // Memory colour in both multipliers with P0 shade colour: bit 6.
    rect(h, kTwoCycle, (2u << 30) | (1u << 22) | (1u << 20) | (1u << 14));
    // Three LOD tiles of different formats: bit 7 and no per-tile bits.
    for (uint8_t t = 0; t < 3; t++) {
        h.rdp().setTile(t, t, 2, 8, 0, 0, 1, 1, 0, 0, 0, 0);
    }
    h.state.textureLevels = 3;
    h.rdp().setOtherMode(kTextureLod, 0);
    h.rdp().drawTriangles(1, std::vector<float>(12, 1.0f).data(), std::vector<float>(6, 0.0f).data(),
                          std::vector<float>(12, 0.0f).data(), 0, 2);
    h.state.endFrame();
    const std::vector<RenderParams>& params = h.state.submittedWorkload().drawData.renderParams;
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].flags & (3u << 5), 1u << 5);
    EXPECT_EQ(params[1].flags & (3u << 5), 1u << 6);
    EXPECT_EQ(params[2].flags & ((1u << 7) | (0xFFu << 9) | (0xFFu << 19)), 1u << 7);
}

TEST(EndOfFrameTest, MaterialsAndTheFramebufferOfAClosedPair) {
    Harness h;
    begin(h);
    rect(h, 0, 3u << 10);        // decal
    rect(h, 0, (1u << 4) | (1u << 5)); // depth compare and update
    h.state.endFrame();
    const std::vector<Material>& m = h.state.submittedWorkload().drawData.materials;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].depthDecalBias, 0.02f);
    EXPECT_EQ(m[0].selfLight, (float3{1, 1, 1}));
    EXPECT_EQ(m[1].depthDecalBias, 0.0f);
    EXPECT_EQ(m[1].selfLight, (float3{}));
    EXPECT_EQ(m[1].specularExponent, 5.0f);

    // The pair drew 16 rows into the colour image; a CPU write there after the frame shows as
    // a changed framebuffer at the next list, whose bytes are snapshotted for the render thread.
    Framebuffer* f = h.state.framebufferManager.findFramebuffer(kColorImage);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->byteSize, 640u * 16);
    EXPECT_EQ(f->lastDrawType, 1);
    h.memory.word(kColorImage + 8, 0xFFFFFFFF);
    std::vector<Framebuffer*> changed;
    h.state.framebufferManager.collectChanged(h.memory.data(), h.memory.size(), changed, false);
    ASSERT_EQ(changed.size(), 1u);
    h.interpreter.runDisplayList(0x1000, nullptr);
    const RdramSnapshots& snapshots = h.workload().rdramSnapshots;
    auto snapshot = snapshots.find(0, kColorImage);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshots.data(*snapshot)[8], 0xFF);
    h.state.framebufferManager.collectChanged(h.memory.data(), h.memory.size(), changed, false);
    EXPECT_TRUE(changed.empty());
}

// A drawn framebuffer loaded into TMEM and sampled as 4-bit colour indices through two banks of
// one loaded TLUT: each reinterpretation names its own bank beside the TLUT mode, and the
// palette texture each names is that bank's range of TMEM.
TEST(EndOfFrameTest, FourBitReinterpretationsReadTheirPaletteBank) {
    Harness h;
    constexpr uint32_t kPalette = 0x200000, kNextImage = 0x180000;
    constexpr uint32_t kTlutRgba16 = 2u << 14;
    for (uint32_t i = 0; i < 48; i++) h.memory.half(kPalette + 2 * i, uint16_t(0x1001 * i + 1));
    begin(h);
    h.rdp().setOtherMode(kFill, 0);
    h.rdp().fillRect(0, 0, 64 * 4, 16 * 4);
    h.rdp().setColorImage(0, 2, 320, kNextImage);
    h.rdp().setScissor(0, 0, 0, 1280, 960);
    // The TLUT: 48 entries from TMEM byte 2048 (banks 0 to 2).
    h.rdp().setTextureImage(0, 2, 1, kPalette);
    h.rdp().setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0);
    h.rdp().loadTLUT(7, 0, 0, 47 * 4, 0);
    // 16 x 16 pixels of the drawn framebuffer into TMEM 0, read as 64 x 16 4-bit indices.
    h.rdp().setTextureImage(0, 2, 320, kColorImage);
    h.rdp().setTile(7, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    h.rdp().loadTile(7, 0, 0, 15 * 4, 15 * 4);
    h.rdp().setCombine(0xFFFFFFull | uint64_t(0xFFFFFE7Fu) << 32);   // texel 0
    for (uint8_t bank : {1, 2}) {
        h.rdp().setTile(0, 2, 0, 4, 0, bank, 0, 0, 0, 0, 0, 0);
        h.rdp().setTileSize(0, 0, 0, 63 * 4, 15 * 4);
        rect(h, kTlutRgba16, 0);
    }
    h.state.endFrame();

    const Workload& w = h.state.submittedWorkload();
    std::vector<const FramebufferOperation*> reinterpretations;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        for (const FramebufferOperation& op : w.fbPairs[p].fbOperationsSecond) {
            if (op.type == OperationReinterpretTile) reinterpretations.push_back(&op);
        }
    }
    ASSERT_EQ(reinterpretations.size(), 2u);
    EXPECT_EQ(reinterpretations[0]->paletteIndex, kTlutRgba16 | 1);
    EXPECT_EQ(reinterpretations[1]->paletteIndex, kTlutRgba16 | 2);
    EXPECT_EQ(reinterpretations[0]->destinationSiz, 0);
    EXPECT_NE(reinterpretations[0]->paletteHash, reinterpretations[1]->paletteHash);
    EXPECT_EQ(reinterpretations[0]->otherId, reinterpretations[1]->otherId);
}

} // namespace
} // namespace Prism
