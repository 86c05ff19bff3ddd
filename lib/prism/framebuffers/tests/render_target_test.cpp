// Render targets on lavapipe: growth and generations, clears, decoded game pixels drawn at the
// target's scale (every target pixel takes its nearest source pixel), copies between targets with
// and without multisampling, and the manager's keys and overrides.
#include <gtest/gtest.h>

#include <cstring>

#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "support/gpu_fixture.hpp"

namespace Prism {
namespace {

using namespace keel;

TEST(RenderTargetShapeTest, ChangesViewportsAndDownsampleShapes) {
    struct ViewportCase {
        float sx, sy;
        uint32_t width, rows, rowStart;
        RenderViewport expected;
    };
    const ViewportCase viewports[] = {
        {2, 2, 320, 240, 0, {0, 0, 640, 480}},
        {3, 2, 320, 240, 0, {160, 0, 640, 480}}, // centred horizontally at the smaller scale
        {2, 3, 320, 100, 10, {0, 30 + 50, 640, 200}}, // centred vertically, from the first row
    };
    for (const ViewportCase& c : viewports) {
        RenderViewport v = changesViewport(c.sx, c.sy, c.width, c.rows, c.rowStart);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
    DownsampleShape s = downsampleShape(1280, 720, 3);
    EXPECT_EQ(s.width, 426u);
    EXPECT_EQ(s.height, 240u);
    EXPECT_EQ(s.groupsX, 54u);
    EXPECT_EQ(s.groupsY, 30u);
    s = downsampleShape(2, 720, 3);
    EXPECT_EQ(s.width, 1u);
    EXPECT_EQ(s.groupsX, 1u);
}

TEST(RenderTargetManagerTest, KeysByTypeAndOverrides) {
    RenderTargetManager manager;
    RenderTarget& color = manager.get({0x100000, 320, 2, RenderTargetColor});
    RenderTarget& depth = manager.get({0x100000, 320, 2, RenderTargetDepth});
    EXPECT_NE(&color, &depth);
    EXPECT_EQ(depth.type, uint32_t(RenderTargetDepth));
    EXPECT_EQ(&manager.get({0x100000, 320, 2, RenderTargetColor}), &color);
    EXPECT_TRUE(color.isEmpty());

    RenderTarget other(0x200000, RenderTargetColor, {}, false);
    manager.setOverride({0x100000, 320, 2, RenderTargetColor}, &other);
    EXPECT_EQ(&manager.get({0x100000, 320, 2, RenderTargetColor}), &other);
    EXPECT_EQ(&manager.get({0x100000, 320, 2, RenderTargetColor}, true), &color);
    manager.removeOverride({0x100000, 320, 2, RenderTargetColor});
    EXPECT_EQ(&manager.get({0x100000, 320, 2, RenderTargetColor}), &color);
    manager.destroyAll();
    EXPECT_EQ(manager.size(), 0u);
}

class RenderTargetGpuTest : public test::FramebufferGpuTest {
protected:
    std::vector<uint32_t> read(RenderTexture* texture, uint32_t width, uint32_t height) {
        return readColor(texture, width, height);
    }

    // A storage entry whose colour texels are pixel(x, y) and whose flags are set except at
    // (skipX, skipY).
    FramebufferStorageEntry& filledStorage(FramebufferStorage& storage, uint32_t width, uint32_t height,
                                           uint32_t (*pixel)(uint32_t, uint32_t), uint32_t skipX, uint32_t skipY) {
        FramebufferStorageEntry& entry = storage.getOrCreate(&device(), false, width, height, false);
        std::vector<uint32_t> colors(entry.width * entry.height);
        std::vector<uint8_t> flags(entry.width * entry.height, 1);
        for (uint32_t y = 0; y < entry.height; y++) {
            for (uint32_t x = 0; x < entry.width; x++) colors[y * entry.width + x] = pixel(x, y);
        }
        flags[skipY * entry.width + skipX] = 0;
        uploads.push_back(context->uploadBuffer(colors.data(), colors.size() * 4, RenderBufferFlag::NONE));
        RenderBuffer* colorBuffer = uploads.back().get();
        uploads.push_back(context->uploadBuffer(flags.data(), flags.size(), RenderBufferFlag::NONE));
        RenderBuffer* flagBuffer = uploads.back().get();
        context->run([&](RenderCommandList& list) {
            const RenderTextureBarrier barriers[] = {{entry.colorTexture.get(), RenderTextureLayout::COPY_DEST},
                                                     {entry.auxTexture.get(), RenderTextureLayout::COPY_DEST}};
            list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(entry.colorTexture.get()),
                                   RenderTextureCopyLocation::PlacedFootprint(colorBuffer, RenderFormat::R8G8B8A8_UNORM,
                                                                              entry.width, entry.height, 1, entry.width));
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(entry.auxTexture.get()),
                                   RenderTextureCopyLocation::PlacedFootprint(flagBuffer, RenderFormat::R8_UINT,
                                                                              entry.width, entry.height, 1, entry.width));
        });
        return entry;
    }

    static uint32_t gradient(uint32_t x, uint32_t y) { return 0xFF000000u | (y * 7) << 8 | (x * 5 + 1); }

    std::vector<std::unique_ptr<RenderBuffer>> uploads;
};

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

TEST_F(RenderTargetGpuTest, GrowsNeverShrinksAndClears) {
    RenderTarget target(0x100000, RenderTargetColor, {}, false);
    EXPECT_TRUE(target.grow(worker.get(), 16, 8));
    EXPECT_EQ(target.generation, 1u);
    EXPECT_FALSE(target.grow(worker.get(), 16, 8));
    EXPECT_FALSE(target.grow(worker.get(), 4, 4));
    EXPECT_TRUE(target.grow(worker.get(), 24, 2)); // a larger width keeps the height
    EXPECT_EQ(target.width, 24u);
    EXPECT_EQ(target.height, 8u);
    EXPECT_EQ(target.generation, 2u);
    EXPECT_FALSE(target.usesResolve()); // one sample: no resolved texture
    EXPECT_EQ(target.getReadTexture(), target.texture.get());
    record([&] { target.clearTarget(worker.get()); });
    EXPECT_TRUE(target.needsResolve);
    for (uint32_t word : read(target.texture.get(), 24, 8)) ASSERT_EQ(word, kOpaqueBlack);

    RenderTarget depth(0x100000, RenderTargetDepth, {}, false);
    depth.grow(worker.get(), 8, 8);
    EXPECT_EQ(depth.format, RenderFormat::D32_FLOAT);
    record([&] { depth.clearDepthTarget(worker.get()); });
    EXPECT_NE(depth.dummyTexture, nullptr);
}

// Every target pixel inside the drawn area equals its nearest game pixel; flagged-off pixels and
// the area outside keep the clear colour.
TEST_F(RenderTargetGpuTest, ChangesAreDrawnAtTheTargetsScale) {
    constexpr uint32_t W = 8, H = 6;
    FramebufferStorage storage;
    FramebufferStorageEntry& entry = filledStorage(storage, W, H, gradient, 3, 2);
    struct ScaleCase {
        float sx, sy;
    };
    for (ScaleCase scale : {ScaleCase{1, 1}, ScaleCase{2, 2}, ScaleCase{3, 2}}) {
        RenderTarget target(0x100000, RenderTargetColor, {}, false);
        const uint32_t tw = uint32_t(W * scale.sx), th = uint32_t(H * scale.sy);
        target.grow(worker.get(), tw, th);
        target.resolutionScale[0] = scale.sx;
        target.resolutionScale[1] = scale.sy;
        record([&] {
            target.clearTarget(worker.get());
            target.copyFromChanges(worker.get(), entry, W, H, 0, *single);
        });
        const std::vector<uint32_t> pixels = read(target.texture.get(), tw, th);
        const float s = std::min(scale.sx, scale.sy);
        const uint32_t left = uint32_t((W * scale.sx - W * s) / 2);
        for (uint32_t y = 0; y < th; y++) {
            for (uint32_t x = 0; x < tw; x++) {
                uint32_t expected = kOpaqueBlack;
                if (x >= left && x < left + uint32_t(W * s)) {
                    const uint32_t gx = uint32_t((x - left) / s), gy = uint32_t(y / s);
                    if (!(gx == 3 && gy == 2)) expected = gradient(gx, gy);
                }
                ASSERT_EQ(pixels[y * tw + x], expected) << scale.sx << "x" << scale.sy << " at " << x << "," << y;
            }
        }
    }
}

// A copy between targets takes the smaller area and the source's scale; with four samples and no
// hardware resolve it lands in the multisampled texture, so a resolve afterwards keeps it.
TEST_F(RenderTargetGpuTest, CopiesBetweenTargets) {
    constexpr uint32_t W = 8, H = 6;
    FramebufferStorage storage;
    FramebufferStorageEntry& entry = filledStorage(storage, W, H, gradient, W, H - 1);
    for (uint32_t samples : {1u, 4u}) {
        FixedPipelineSet& pipelines = samples == 1 ? *single : *multi;
        RenderMultisampling ms;
        ms.sampleCount = samples;
        RenderTarget source(0x100000, RenderTargetColor, ms, false), copy(0x200000, RenderTargetColor, ms, false);
        source.grow(worker.get(), W, H);
        source.resolutionScale[0] = 1;
        source.downsampleMultiplier = 2;
        copy.grow(worker.get(), W + 4, H - 2);
        record([&] {
            source.clearTarget(worker.get());
            source.copyFromChanges(worker.get(), entry, W, H, 0, pipelines);
            copy.clearTarget(worker.get());
            copy.copyFromTarget(worker.get(), source, pipelines);
            copy.resolveTarget(worker.get(), pipelines);
        });
        EXPECT_EQ(copy.usesResolve(), samples > 1);
        EXPECT_EQ(copy.downsampleMultiplier, 2u);
        const std::vector<uint32_t> pixels = read(copy.getReadTexture(), W + 4, H - 2);
        for (uint32_t y = 0; y < H - 2; y++) {
            for (uint32_t x = 0; x < W + 4; x++) {
                ASSERT_EQ(pixels[y * (W + 4) + x], x < W ? gradient(x, y) : kOpaqueBlack)
                    << samples << " samples at " << x << "," << y;
            }
        }
    }
}

// Pairs of equal descriptions share one storage; a target that grew drops the storages built on
// it, and the next use builds framebuffers over the new textures.
TEST_F(RenderTargetGpuTest, PairStoragesFollowTheirTargets) {
    RenderTarget color(0x100000, RenderTargetColor, {}, false), depth(0x180000, RenderTargetDepth, {}, false);
    color.grow(worker.get(), 16, 16);
    depth.grow(worker.get(), 16, 16);
    RenderFramebufferStorageCache cache;
    FramebufferPairDescription withDepth{}, colorOnly{};
    withDepth[0] = 1;
    RenderFramebufferStorage& pair = cache.get(&device(), withDepth, &color, &depth);
    EXPECT_EQ(&cache.get(&device(), withDepth, nullptr, nullptr), &pair);
    EXPECT_NE(pair.framebufferDepthReadOnly, nullptr);
    RenderFramebufferStorage& alone = cache.get(&device(), colorOnly, &color, nullptr);
    EXPECT_NE(alone.framebuffer, nullptr);
    EXPECT_EQ(alone.framebufferDepthReadOnly, nullptr);

    depth.grow(worker.get(), 32, 16);
    cache.invalidateTarget(&depth);
    EXPECT_EQ(cache.size(), 1u); // the colour-only storage stays
    RenderFramebufferStorage& rebuilt = cache.get(&device(), withDepth, &color, &depth);
    EXPECT_EQ(rebuilt.depthGeneration, 2u);
    EXPECT_EQ(rebuilt.framebuffer->getWidth(), 16u); // the smaller attachment bounds it
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);

    // Two descriptions of one hash keep their own storages.
    RenderFramebufferStorageCache colliding([](const FramebufferPairDescription&) { return uint64_t(7); });
    RenderFramebufferStorage& first = colliding.get(&device(), withDepth, &color, &depth);
    RenderFramebufferStorage& second = colliding.get(&device(), colorOnly, &color, nullptr);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.depthTarget, nullptr);
    EXPECT_EQ(&colliding.get(&device(), withDepth, nullptr, nullptr), &first);
}

} // namespace
} // namespace Prism
