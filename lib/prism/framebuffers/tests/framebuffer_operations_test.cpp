// Framebuffer operations on lavapipe: tile-copy sizes at the render scale, reinterpretation
// widths, and the copied and reinterpreted texels against a CPU model of the same bytes.
#include <gtest/gtest.h>

#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/framebuffers/word_order.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/pixel_conversions.hpp"
#include "prism/render/rdram_snapshots.hpp"
#include "prism/workers/retired_objects.hpp"
#include "support/gpu_fixture.hpp"
#include "support/recording_command_list.hpp"

namespace Prism {
namespace {

using namespace keel;

constexpr uint32_t kAddress = 0x2000;
constexpr uint32_t W = 32, H = 16; // a 16-bit framebuffer

uint16_t pixel(uint32_t x, uint32_t y) { return uint16_t((x * 2113u + y * 977u + 0x0101u) & 0xFFFF); }

FramebufferOperation copyOperation(uint64_t id, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    TileCopyDescriptor d;
    d.address = kAddress;
    d.siz = 2;
    d.left = left, d.top = top, d.right = right, d.bottom = bottom;
    return makeTileCopyOperation(id, d);
}

class FramebufferOperationsTest : public test::FramebufferGpuTest {
protected:
    void SetUp() override {
        FramebufferGpuTest::SetUp();
        framebuffers.getOrCreate(kAddress, 2, W, H);
        framebuffers.framebuffers[kAddress].byteSize = W * H * 2;
        std::vector<uint8_t> rdram(kAddress + W * H * 2);
        for (uint32_t y = 0; y < H; y++) {
            for (uint32_t x = 0; x < W; x++) {
                const uint8_t bytes[2] = {uint8_t(pixel(x, y) >> 8), uint8_t(pixel(x, y))};
                writeConsoleBytes(rdram.data(), uint32_t(rdram.size()), kAddress + (y * W + x) * 2, bytes, 2);
            }
        }
        snapshots.init();
        framebuffers.snapshotFramebuffers(snapshots, rdram.data(), uint32_t(rdram.size()), 0);
    }

    void run(const std::vector<FramebufferOperation>& operations, float2 scale,
             const PaletteTextureLookup& palettes = {}) {
        std::set<RenderTarget*> resized;
        record([&] {
            operations_.prepareAndExecuteOperations(worker.get(), storage, snapshots, *single, palettes, operations,
                                                    framebuffers, targets, 0, 0, scale, resized);
        });
    }

    std::vector<uint32_t> readCopy(uint64_t id) {
        TileCopyTexture& copy = *operations_.findTileCopy(id);
        std::vector<uint32_t> all = readColor(copy.texture.get(), copy.textureWidth, copy.textureHeight);
        std::vector<uint32_t> texels;
        for (uint32_t y = 0; y < copy.height; y++) {
            for (uint32_t x = 0; x < copy.width; x++) texels.push_back(all[y * copy.textureWidth + x]);
        }
        return texels;
    }

    // A palette texture of TMEM bytes: entry i at 2048 + 8i is the 16-bit value paletteValue(i).
    static uint16_t paletteValue(uint32_t i) { return uint16_t(0x0843 * (i & 7) + (i >> 4) * 0x1000); }
    std::unique_ptr<RenderTexture> paletteTexture() {
        std::vector<uint8_t> tmem(4096);
        for (uint32_t i = 0; i < 256; i++) {
            tmem[2048 + i * 8] = uint8_t(paletteValue(i) >> 8);
            tmem[2048 + i * 8 + 1] = uint8_t(paletteValue(i));
        }
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_1D;
        desc.width = 4096;
        desc.height = 1;
        desc.format = RenderFormat::R8_UINT;
        std::unique_ptr<RenderTexture> palette = device().createTexture(desc);
        std::unique_ptr<RenderBuffer> upload = context->uploadBuffer(tmem.data(), tmem.size(), RenderBufferFlag::NONE);
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{palette.get(), RenderTextureLayout::COPY_DEST};
            list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(palette.get()),
                                   RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8_UINT, 4096,
                                                                              1, 1, 4096));
            barrier.layout = RenderTextureLayout::SHADER_READ;
            list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &barrier, 1);
        });
        return palette;
    }

    // RGBA8 as the colour texture stores it, read as a word.
    static uint32_t stored(const float4& c) { return __builtin_bswap32(floatToRgba8(c)); }
    static uint32_t grey(uint32_t v) { return v * 0x01010101u; }

    FramebufferManager framebuffers;
    RdramSnapshots snapshots;
    FramebufferStorage storage;
    RenderTargetManager targets;
    FramebufferOperations operations_;
};

TEST_F(FramebufferOperationsTest, CopySizesFollowTheScale) {
    std::set<RenderTarget*> resized;
    const std::vector<FramebufferOperation> ops = {copyOperation(1, 16, 8, 80, 40), copyOperation(2, 5, 0, 5, 4)};
    operations_.prepareOperations(worker.get(), ops, {2.5f, 2.0f}, framebuffers, targets, resized);
    TileCopyTexture& copy = *operations_.findTileCopy(1);
    EXPECT_EQ(copy.width, 160u);
    EXPECT_EQ(copy.height, 64u);
    EXPECT_EQ(copy.left, 40u);
    EXPECT_EQ(copy.top, 16u);
    EXPECT_EQ(copy.textureWidth, 160u);
    EXPECT_EQ(copy.textureHeight, 64u);
    EXPECT_TRUE(copy.colorGrew);
    EXPECT_EQ(resized.size(), 1u);
    EXPECT_EQ(operations_.findTileCopy(2)->width, 1u); // rounds to nothing: one pixel
    operations_.prepareOperations(worker.get(), ops, {3.0f, 3.0f}, framebuffers, targets, resized);
    EXPECT_EQ(copy.width, 192u);
    EXPECT_EQ(copy.height, 96u);
    EXPECT_EQ(copy.textureWidth, 192u); // the 160 x 64 texture was replaced
    EXPECT_EQ(copy.textureHeight, 96u);

    // Reinterpreting a 160-wide 16-bit copy: 320 wide as 8-bit, 80 wide as 32-bit.
    operations_.prepareOperations(worker.get(), {copyOperation(3, 0, 0, 160, 4)}, {1.0f, 1.0f}, framebuffers, targets,
                                  resized);
    operations_.prepareOperations(worker.get(),
                                  {makeReinterpretOperation(3, 2, 0, 4, 1, 4, 1, 0, 0, 0, 0, 0),
                                   makeReinterpretOperation(3, 2, 0, 5, 3, 0, 1, 0, 0, 0, 0, 0)},
                                  {1.0f, 1.0f}, framebuffers, targets, resized);
    EXPECT_EQ(operations_.findTileCopy(4)->width, 320u);
    EXPECT_EQ(operations_.findTileCopy(4)->ratio, 0.5f);
    EXPECT_EQ(operations_.findTileCopy(5)->width, 80u);
    EXPECT_EQ(operations_.findTileCopy(5)->ratio, 2.0f);
    // A copy of a framebuffer that does not exist is invalid.
    FramebufferOperation missing = copyOperation(6, 0, 0, 4, 4);
    missing.address = 0x9000;
    operations_.prepareOperations(worker.get(), {missing}, {1.0f, 1.0f}, framebuffers, targets, resized);
    EXPECT_TRUE(operations_.findTileCopy(6)->invalid);
}

// A target recreated by the preparation is refilled from the frame's snapshot before it is copied;
// a copy reaching past the target's right edge copies what is there.
TEST_F(FramebufferOperationsTest, CopiesHoldTheFramebuffersPixels) {
    run({copyOperation(1, 4, 2, 12, 6), copyOperation(2, 28, 0, 36, 2)}, {1.0f, 1.0f});
    std::vector<uint32_t> texels = readCopy(1);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            ASSERT_EQ(texels[y * 8 + x], stored(rgba5551ToFloat(pixel(4 + x, 2 + y)))) << x << "," << y;
        }
    }
    // Clipped to the 32-wide target: 4 source columns stretched over the copy's 8.
    texels = readCopy(2);
    for (uint32_t x = 0; x < 8; x++) ASSERT_EQ(texels[x], stored(rgba5551ToFloat(pixel(28 + x / 2, 0)))) << x;
}

// The copy's 16-bit pixels read as 8-bit intensity (high byte first), as 32-bit colour (two
// pixels joined), as 8-bit palette indices and as 4-bit ones into the palette bank that the low
// bits of the TLUT word give.
TEST_F(FramebufferOperationsTest, ReinterpretationsReadTheSameBytes) {
    std::unique_ptr<RenderTexture> palette = paletteTexture();
    uint64_t askedHash = 0;
    auto lookup = [&](uint64_t hash, uint64_t) {
        askedHash = hash;
        return palette.get();
    };
    run({copyOperation(1, 0, 0, 8, 2), makeReinterpretOperation(1, 2, 0, 2, 1, 4, 1, 0, 0, 0, 0, 0),
         makeReinterpretOperation(1, 2, 0, 3, 3, 0, 1, 0, 0, 0, 0, 0),
         makeReinterpretOperation(1, 2, 0, 4, 1, 2, 1, 0, 0, 0, 0x5A5A, 0),
         makeReinterpretOperation(1, 2, 0, 5, 0, 2, 1, 0, 0, 0, 0x5A5A, 0x8000 | 3)},
        {1.0f, 1.0f}, lookup);
    EXPECT_EQ(askedHash, 0x5A5Au);
    const std::vector<uint32_t> intensity = readCopy(2), wide = readCopy(3), indexed = readCopy(4);
    const std::vector<uint32_t> nibbles = readCopy(5);
    ASSERT_EQ(nibbles.size(), 64u);
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 32; x++) {
            const uint32_t nibble = (pixel(x / 4, y) >> (12 - 4 * (x % 4))) & 15;
            ASSERT_EQ(nibbles[y * 32 + x], stored(rgba5551ToFloat(paletteValue(3 << 4 | nibble)))) << x << "," << y;
        }
    }
    ASSERT_EQ(intensity.size(), 32u);
    ASSERT_EQ(wide.size(), 8u);
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 16; x++) {
            const uint16_t p = pixel(x / 2, y);
            const uint32_t byte = (x & 1) == 0 ? p >> 8 : p & 0xFF;
            ASSERT_EQ(intensity[y * 16 + x], grey(byte)) << x << "," << y;
            ASSERT_EQ(indexed[y * 16 + x], stored(rgba5551ToFloat(paletteValue(byte)))) << x << "," << y;
        }
        for (uint32_t x = 0; x < 4; x++) {
            const uint32_t word = uint32_t(pixel(2 * x, y)) << 16 | pixel(2 * x + 1, y);
            ASSERT_EQ(wide[y * 4 + x], stored(rgba8ToFloat(word))) << x << "," << y;
        }
    }
}

// At other render scales every reinterpreted texel reads the game pixel under its centre: 16-bit
// pixels as 8-bit intensity and as 32-bit colour, and as 8-bit indices into an IA16 palette
// (the TLUT bits of the other mode say which).
TEST_F(FramebufferOperationsTest, ReinterpretationsFollowTheRenderScale) {
    std::unique_ptr<RenderTexture> palette = paletteTexture();
    auto lookup = [&](uint64_t, uint64_t) { return palette.get(); };
    constexpr uint32_t kIA16 = 0xC000;
    // No texel centre lies on a game pixel's edge at these scales (at 2.5 one would, and which
    // pixel the target drew there is down to rounding). The targets grow, so each scale starts
    // from game memory.
    for (float s : {2.0f, 2.4f}) {
        SCOPED_TRACE(s);
        run({copyOperation(1, 0, 0, 8, 2), makeReinterpretOperation(1, 2, 0, 2, 1, 4, 1, 0, 0, 0, 0, 0),
             makeReinterpretOperation(1, 2, 0, 3, 3, 0, 1, 0, 0, 0, 0, 0),
             makeReinterpretOperation(1, 2, 0, 4, 1, 2, 1, 0, 0, 0, 0x5A5A, kIA16)},
            {s, s}, lookup);
        const TileCopyTexture& narrow = *operations_.findTileCopy(2);
        const TileCopyTexture& wide = *operations_.findTileCopy(3);
        const std::vector<uint32_t> intensity = readCopy(2), joined = readCopy(3), indexed = readCopy(4);
        auto pixelAt = [&](uint32_t texel) { return uint32_t((float(texel) + 0.5f) / s); };
        for (uint32_t y = 0; y < narrow.height; y++) {
            for (uint32_t x = 0; x < narrow.width; x++) {
                const uint32_t g = pixelAt(x); // an 8-bit game pixel: one byte of a 16-bit one
                const uint16_t p = pixel(g / 2, pixelAt(y));
                const uint32_t byte = (g & 1) == 0 ? p >> 8 : p & 0xFF;
                const uint16_t entry = paletteValue(byte);
                ASSERT_EQ(intensity[y * narrow.width + x], grey(byte)) << x << "," << y;
                const float i = float(entry >> 8) / 255.0f, a = float(entry & 0xFF) / 255.0f;
                ASSERT_EQ(indexed[y * narrow.width + x], stored(float4{i, i, i, a})) << x << "," << y;
            }
            for (uint32_t x = 0; x < wide.width; x++) {
                const uint32_t g = pixelAt(x), row = pixelAt(y);
                const uint32_t word = uint32_t(pixel(2 * g, row)) << 16 | pixel(2 * g + 1, row);
                ASSERT_EQ(joined[y * wide.width + x], stored(rgba8ToFloat(word))) << x << "," << y;
            }
        }
    }
}

// A list that only writes CPU changes into targets records the barriers of those writes and none
// of its own (no copies, no dispatches, no new textures to discard).
TEST_F(FramebufferOperationsTest, WritesAloneAddNoBarriers) {
    Framebuffer& f = framebuffers.framebuffers[kAddress];
    f.lastDrawType = RenderTargetColor;
    targets.get({kAddress, W, 2, RenderTargetColor}).grow(worker.get(), W, H);
    const uint64_t entry = storage.getOrCreate(&device(), false, W, H, false).id;
    FramebufferOperation write;
    write.type = OperationWriteChanges;
    write.address = kAddress;
    write.id = entry;
    std::unique_ptr<RenderCommandList> real = std::move(worker->commandList);
    auto recording = std::make_unique<test::RecordingCommandList>();
    test::RecordingCommandList& list = *recording;
    worker->commandList = std::move(recording);
    std::set<RenderTarget*> resized;
    operations_.prepareAndExecuteOperations(worker.get(), storage, snapshots, *single, {}, {write, write}, framebuffers,
                                            targets, 0, 0, {1.0f, 1.0f}, resized);
    const size_t writes = list.barrierCalls.size();
    list.barrierCalls.clear();
    targets.get({kAddress, W, 2, RenderTargetColor}).copyFromChanges(worker.get(), *storage.findAt(entry), W, H, 0,
                                                                     *single);
    EXPECT_EQ(writes, 2 * list.barrierCalls.size());
    worker->commandList = std::move(real);
}

// A tile copy recorded on its own by the framebuffer's changes goes to the first free slot and
// holds the target's rectangle (clipped to the target, stretched over the copy).
TEST_F(FramebufferOperationsTest, SingleTileCopiesTakeTheFirstFreeSlot) {
    run({copyOperation(1, 0, 0, W, H)}, {1.0f, 1.0f}); // fills the target from game memory
    Framebuffer& f = framebuffers.framebuffers[kAddress];
    f.addCounters({1, 0, 0, 0});
    RenderTarget& target = targets.get({kAddress, W, 2, RenderTargetColor});
    FramebufferGpu gpu;
    TileCopyTexture copy;
    uint32_t slot = 4;
    record([&] {
        slot = f.createTileCopy([&](uint32_t freeSlot) {
            gpu.changes.copyTile(worker.get(), target, 28, 4, 8, 4, freeSlot, copy, *single);
        });
    });
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(copy.slot, 1u);
    f.addCounters({0, 1, 0, 0});
    EXPECT_EQ(f.freeTileCopySlot(), 2u);
    const std::vector<uint32_t> all = readColor(copy.texture.get(), copy.textureWidth, copy.textureHeight);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            ASSERT_EQ(all[y * copy.textureWidth + x], stored(rgba5551ToFloat(pixel(28 + x / 2, 4 + y))))
                << x << "," << y;
        }
    }
}

// While the workload queue runs pipelined, a tile copy whose texture is replaced hands the old
// texture to the retirement lists: work already recorded with it still runs (the validation
// layer reports a destroyed image otherwise).
TEST_F(FramebufferOperationsTest, ReplacedCopyTexturesOutliveTheWorkThatUsesThem) {
    RetiredObjects::setPipelined(true);
    std::set<RenderTarget*> resized;
    const std::vector<FramebufferOperation> ops = {copyOperation(1, 0, 0, W, H)};
    record([&] {
        operations_.prepareAndExecuteOperations(worker.get(), storage, snapshots, *single, {}, ops, framebuffers,
                                                targets, 0, 0, {1.0f, 1.0f}, resized);
        const RenderTexture* first = operations_.findTileCopy(1)->texture.get();
        operations_.prepareOperations(worker.get(), ops, {3.0f, 3.0f}, framebuffers, targets, resized);
        EXPECT_NE(operations_.findTileCopy(1)->texture.get(), first);
    });
    RetiredObjects::setPipelined(false);
    RetiredObjects::clear();
}

} // namespace
} // namespace Prism
