// The recorder's texture set and texture slots: cache textures at their cache index, sampled
// render targets at indices of their own that the next frame leaves alone, and the set grown by
// half again and rewritten only where the cache changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/render/renderer_settings.hpp"
#include "support/frames_gpu_test.hpp"

namespace Prism {
namespace {

const keel::RenderTexture* fakeTexture(uintptr_t n) { return reinterpret_cast<const keel::RenderTexture*>(n * 64); }

TextureCacheSnapshot snapshotOf(uint32_t count, std::vector<uint32_t> freeIndices = {}) {
    TextureCacheSnapshot s;
    s.versions.assign(count, 1);
    s.textures.assign(count, nullptr);
    s.replacements.assign(count, nullptr);
    s.freeIndices = std::move(freeIndices);
    s.cacheVersion = count;
    return s;
}

// An index the previous frame gave a render target is skipped this frame (that frame may still be
// on the GPU), and comes back the frame after; without free indices the count grows.
TEST(TextureSlotIndices, TargetIndicesSkipThePreviousFramesOnes) {
    FramebufferPassRecorder recorder(nullptr, nullptr);
    recorder.snapshotTextures(snapshotOf(5, {2}));
    EXPECT_EQ(recorder.allocateTargetTextureIndex(fakeTexture(1)), 2u);
    EXPECT_EQ(recorder.allocateTargetTextureIndex(fakeTexture(2)), 5u);
    EXPECT_EQ(recorder.textureCount(), 6u);

    recorder.snapshotTextures(snapshotOf(5, {4, 2}));
    EXPECT_EQ(recorder.allocateTargetTextureIndex(fakeTexture(1)), 4u);
    EXPECT_EQ(recorder.allocateTargetTextureIndex(fakeTexture(2)), 6u); // 2 and 5 were the last frame's

    recorder.snapshotTextures(snapshotOf(5, {2}));
    EXPECT_EQ(recorder.allocateTargetTextureIndex(fakeTexture(1)), 2u);
}

keel::RenderTextureDesc textureDesc() {
    keel::RenderTextureDesc desc;
    desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 1;
    desc.format = keel::RenderFormat::R8G8B8A8_UNORM;
    return desc;
}

class TextureSetTest : public test::FramesGpuTest {};

// Slots: a cache texture the cache does not hold samples index 0 with the plain masks, its TMEM
// overflow flag and the filtering option; a tile copy takes the copy's size ratio, but only on the
// axes its flag names, an index of its own and its flag bits; a slot of a vanished copy keeps its
// record, and an unused slot is left alone.
TEST_F(TextureSetTest, SlotsFromTheCacheAndFromTileCopies) {
    FramebufferPassRecorder recorder(nullptr, nullptr);
    FramebufferOperations operations;
    recorder.snapshotTextures(snapshotOf(3));
    TileCopyTexture& copy = operations.tileCopy(77);
    copy.texture = device().createTexture(textureDesc());
    copy.width = 160;
    copy.height = 60;
    copy.textureWidth = 192;
    copy.textureHeight = 64;
    copy.flag = 0;
    copy.texelOffset[0] = 3;
    copy.texelMask[1] = 0xFF;

    DrawCallTile tiles[5];
    tiles[0].used = 1;
    tiles[0].texture = 0x1234;
    tiles[0].tmemOverflow = 1;
    tiles[1].used = 1;
    tiles[1].framebufferTile = 1;
    tiles[1].texture = 77;
    tiles[1].framebufferTileWidth = 80;
    tiles[1].framebufferTileHeight = 20;
    tiles[1].framebufferTileFlags[0] = 1;
    tiles[2] = tiles[1];
    tiles[3] = tiles[1];
    tiles[3].texture = 78; // no such copy
    tiles[4].texture = 0x1234; // not used
    GPUTile out[5];
    for (GPUTile& g : out) g.flags = 0xFFFFFFFFu;
    out[3].textureIndex = out[4].textureIndex = 99;

    const uint32_t anisotropy = texture_anisotropy_level;
    texture_anisotropy_level = 2;
    recorder.resolveTextureSlots(tiles, 5, out, operations, nullptr, 1);
    texture_anisotropy_level = anisotropy;

    EXPECT_EQ(out[0].textureIndex, 0u);
    EXPECT_EQ(out[0].texelMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[0].tcScale, (float2{1.0f, 1.0f}));
    // Bits 0-5 and 9-11 rewritten (overflow in bit 3), 6-8 the filtering level, the rest kept.
    EXPECT_EQ(out[0].flags, (0xFFFFFFFFu & ~0xFFFu) | 0x8u | (2u << 6));

    EXPECT_EQ(out[1].tcScale, (float2{2.0f, 3.0f}));
    EXPECT_EQ(out[1].ulScale, (float2{1.0f, 1.0f}));
    EXPECT_EQ(out[1].texelShift[0], 3u);
    EXPECT_EQ(out[1].texelMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1].texelMask[1], 0xFFu);
    EXPECT_EQ(out[1].textureIndex, 3u);
    EXPECT_EQ(out[1].textureDimensions[0], 192.0f);
    EXPECT_EQ(out[1].flags, (0xFFFFFFFFu & ~(0x1Fu | 0xE00u)) | 6u);
    EXPECT_EQ(out[2].textureIndex, 4u); // each slot of a copy takes an index
    EXPECT_EQ(out[3].textureIndex, 99u);
    EXPECT_EQ(out[3].flags, 0xFFFFFFFFu);
    EXPECT_EQ(out[4].textureIndex, 99u);

    copy.flag = 3;
    recorder.resolveTextureSlots(tiles + 1, 1, out + 1, operations, nullptr, 1);
    EXPECT_EQ(out[1].ulScale, (float2{2.0f, 3.0f}));
}


// The set holds one more than the textures (capacity 1 for none) and grows to one and a half
// times the count; a growth or a change of the replacement switch rebinds every texture, a new
// cache version only the textures whose own version moved, an unchanged cache nothing.
TEST_F(TextureSetTest, GrowsByHalfAndRebindsOnlyWhatChanged) {
    FramebufferPassRecorder recorder(&device(), pipelines.get());
    const std::unique_ptr<keel::RenderTexture> texture = device().createTexture(textureDesc());
    WorkloadBuffers buffers;
    auto frame = [&](TextureCacheSnapshot snapshot) {
        for (uint32_t i = 0; i < snapshot.textures.size(); i++) {
            const bool free = std::count(snapshot.freeIndices.begin(), snapshot.freeIndices.end(), i) != 0;
            snapshot.textures[i] = free ? nullptr : texture.get();
        }
        recorder.snapshotTextures(std::move(snapshot));
        recorder.resetFrame(false, 1.0f);
        recorder.uploadFrameBuffers(*worker, buffers);
        recorder.waitForUploads();
        return std::pair{recorder.textureSetCapacity(), recorder.lastTextureWrites()};
    };
    EXPECT_EQ(frame(snapshotOf(0)), (std::pair{1u, 0u}));
    TextureCacheSnapshot ten = snapshotOf(10);
    EXPECT_EQ(frame(ten), (std::pair{16u, 10u}));
    EXPECT_EQ(frame(ten), (std::pair{16u, 0u}));
    ten.versions[3] = 2;
    ten.cacheVersion++;
    EXPECT_EQ(frame(ten), (std::pair{16u, 1u}));
    ten.useReplacements = true;
    EXPECT_EQ(frame(ten), (std::pair{16u, 10u}));
    TextureCacheSnapshot sixteen = snapshotOf(16);
    sixteen.useReplacements = true;
    EXPECT_EQ(frame(sixteen), (std::pair{25u, 16u}));

    // A render target sampled this frame is bound at a free index; the next change of the cache
    // binds that index again (to the blank texture, since the cache has nothing there).
    TextureCacheSnapshot withFree = snapshotOf(16, {5});
    withFree.textures.assign(16, texture.get());
    withFree.textures[5] = nullptr;
    withFree.cacheVersion = 100;
    withFree.useReplacements = true;
    recorder.snapshotTextures(withFree);
    recorder.resetFrame(false, 1.0f);
    EXPECT_EQ(recorder.allocateTargetTextureIndex(texture.get()), 5u);
    recorder.uploadFrameBuffers(*worker, buffers);
    recorder.waitForUploads();
    EXPECT_EQ(recorder.lastTextureWrites(), 1u); // no texture of the cache changed
    withFree.cacheVersion++;
    EXPECT_EQ(frame(withFree), (std::pair{25u, 1u}));
}

} // namespace
} // namespace Prism
