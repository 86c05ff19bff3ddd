// Game memory and render targets kept in step on lavapipe: synthetic 16-bit, 32-bit and depth
// framebuffers decoded into targets at several scales against the CPU pixel conversions, pixels
// changed by the CPU counted, and targets encoded back into game memory byte for byte.
#include <gtest/gtest.h>

#include <cmath>

#include "prism/framebuffers/framebuffer_gpu.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/framebuffers/word_order.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/pixel_conversions.hpp"
#include "prism/render/rdram_snapshots.hpp"
#include "support/gpu_fixture.hpp"

namespace Prism {
namespace {

using namespace keel;

constexpr uint32_t kAddress = 0x1000;
constexpr uint32_t kRdramSize = 0x10000;
constexpr uint32_t kDepthFormat = 5;
constexpr uint32_t kNoDither = 3;

struct Kind {
    const char* name;
    uint32_t siz, format;
    uint32_t (*pixel)(uint32_t x, uint32_t y);
};

// Pixel values with every channel varying; depth values keep their delta bits 0.
const Kind kKinds[] = {
    {"rgba16", 2, 0, [](uint32_t x, uint32_t y) { return (x * 2113u + y * 977u + 1u) & 0xFFFFu; }},
    {"rgba32", 3, 0, [](uint32_t x, uint32_t y) { return x * 0x01030507u + y * 0x0B0D1113u + 0x80u; }},
    {"depth", 2, kDepthFormat, [](uint32_t x, uint32_t y) { return ((x * 4099u + y * 5003u) & 0xFFFFu) & ~3u; }},
};

class FramebufferChangesTest : public test::FramebufferGpuTest {
protected:
    // Game memory holding the kind's pixels in a width x height framebuffer at kAddress.
    std::vector<uint8_t> gameMemory(const Kind& kind, uint32_t width, uint32_t height) {
        std::vector<uint8_t> rdram(std::max<size_t>(kRdramSize, kAddress + width * height * 4), 0xCD);
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) setPixel(rdram, kind, width, x, y, kind.pixel(x, y));
        }
        return rdram;
    }
    static void setPixel(std::vector<uint8_t>& rdram, const Kind& kind, uint32_t width, uint32_t x, uint32_t y,
                         uint32_t value) {
        const uint32_t bytes = kind.siz == 3 ? 4 : 2;
        uint8_t console[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        writeConsoleBytes(rdram.data(), uint32_t(rdram.size()), kAddress + (y * width + x) * bytes, console + 4 - bytes, bytes);
    }
    static Framebuffer framebuffer(const Kind& kind, uint32_t width, uint32_t height) {
        Framebuffer f;
        f.addressStart = kAddress;
        f.siz = uint8_t(kind.siz);
        f.width = width;
        f.height = height;
        f.addressEnd = kAddress + f.imageRowBytes(width) * height;
        return f;
    }
    // The CPU conversion of a pixel as the colour target stores it (RGBA8 read as a word).
    static uint32_t expectedColor(const Kind& kind, uint32_t pixel) {
        const float4 c = kind.siz == 3 ? rgba8ToFloat(pixel) : rgba5551ToFloat(uint16_t(pixel));
        const uint32_t packed = floatToRgba8(c); // r in the top byte
        return __builtin_bswap32(packed);
    }
};

TEST_F(FramebufferChangesTest, GameMemoryIsDrawnIntoTargetsAtEveryScale) {
    constexpr uint32_t W = 12, H = 8;
    const float scales[][2] = {{1, 1}, {2, 2}, {3, 2}};
    for (const Kind& kind : kKinds) {
        const std::vector<uint8_t> rdram = gameMemory(kind, W, H);
        const Framebuffer f = framebuffer(kind, W, H);
        for (const auto& scale : scales) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(scale[0]) + "x" + std::to_string(scale[1]));
            const bool depth = kind.format == kDepthFormat;
            FramebufferGpu gpu;
            FramebufferStorage storage;
            RenderTarget target(kAddress, depth ? RenderTargetDepth : RenderTargetColor, {}, false);
            const uint32_t tw = uint32_t(W * scale[0]), th = uint32_t(H * scale[1]);
            target.grow(worker.get(), tw, th);
            target.resolutionScale[0] = scale[0];
            target.resolutionScale[1] = scale[1];
            record([&] {
                FramebufferStorageEntry& entry = gpu.uploadToStorage(worker.get(), f, storage, kind.format, true,
                                                                     rdram.data(), kRdramSize, 0, H, *single);
                depth ? target.clearDepthTarget(worker.get()) : target.clearTarget(worker.get());
                target.copyFromChanges(worker.get(), entry, W, H, 0, *single);
            });
            const float s = std::min(scale[0], scale[1]);
            const uint32_t left = uint32_t((W * scale[0] - W * s) / 2);
            const std::vector<uint32_t> colors = depth ? std::vector<uint32_t>() : readColor(target.texture.get(), tw, th);
            const std::vector<float> depths =
                depth ? read<float>(target.texture.get(), RenderFormat::D32_FLOAT, tw, th) : std::vector<float>();
            for (uint32_t y = 0; y < th; y++) {
                for (uint32_t x = left; x < left + uint32_t(W * s); x++) {
                    const uint32_t source = kind.pixel(uint32_t((x - left) / s), uint32_t(y / s));
                    if (depth) {
                        ASSERT_FLOAT_EQ(depths[y * tw + x], depthToFloat(uint16_t(source))) << x << "," << y;
                    } else {
                        ASSERT_EQ(colors[y * tw + x], expectedColor(kind, source)) << x << "," << y;
                    }
                }
            }
        }
    }
}

// N pixels changed by the CPU count N; the first upload does not compare, and reset lets the next
// frame compare against the most recent upload.
TEST_F(FramebufferChangesTest, ChangedPixelsAreCounted) {
    constexpr uint32_t W = 320, H = 240;
    const Kind& kind = kKinds[0];
    std::vector<uint8_t> rdram = gameMemory(kind, W, H);
    const Framebuffer f = framebuffer(kind, W, H);
    FramebufferGpu gpu;
    FramebufferStorage storage;
    auto upload = [&] {
        record([&] {
            gpu.uploadToStorage(worker.get(), f, storage, 0, false, rdram.data(), uint32_t(rdram.size()), 0, H,
                                *single);
        });
        storage.clearUsedFlags();
        return gpu.changedPixels;
    };
    EXPECT_EQ(upload(), W * H);
    EXPECT_EQ(gpu.changes.uploads()[0].size, 153600u);
    EXPECT_EQ(gpu.changes.lastGroupsX, 40u);
    EXPECT_EQ(gpu.changes.lastGroupsY, 30u);
    EXPECT_EQ(upload(), 0u);
    for (uint32_t i = 0; i < 37; i++) setPixel(rdram, kind, W, (i * 53) % W, (i * 31) % H, 0x1234 + i);
    EXPECT_EQ(upload(), 37u);

    // Three slots used: slot 0 takes the third's buffers, and the next frame compares with them.
    const RenderBuffer* third = gpu.changes.uploads()[2].gpuBuffer.get();
    gpu.changes.reset();
    EXPECT_EQ(gpu.changes.uploads()[0].gpuBuffer.get(), third);
    EXPECT_EQ(upload(), 0u);
    // A frame of one upload used two slots: the second's buffers come to slot 0.
    const RenderBuffer* second = gpu.changes.uploads()[1].gpuBuffer.get();
    gpu.changes.reset();
    EXPECT_EQ(gpu.changes.uploads()[0].gpuBuffer.get(), second);
    setPixel(rdram, kind, W, 5, 5, 0xFFFF);
    EXPECT_EQ(upload(), 1u);
}

// Rows come from the copy the frame's snapshots took at or before the operation (compared with an
// upload of game memory, only the pixel changed in the copy counts); without a copy that holds
// the first row nothing is uploaded.
TEST_F(FramebufferChangesTest, SnapshotRegionsAreUploaded) {
    constexpr uint32_t W = 16, H = 8, Rows = 4;
    const Kind& kind = kKinds[0];
    const std::vector<uint8_t> rdram = gameMemory(kind, W, H);
    const Framebuffer f = framebuffer(kind, W, H);
    std::vector<uint8_t> copy = rdram;
    setPixel(copy, kind, W, 3, 2, 0xBEEF);
    RdramSnapshots snapshots;
    snapshots.init();
    snapshots.append(2, kAddress, copy.data() + kAddress, f.imageRowBytes(W) * Rows);
    FramebufferGpu gpu;
    FramebufferStorage storage;
    record([&] {
        gpu.uploadToStorage(worker.get(), f, storage, 0, true, rdram.data(), kRdramSize, 0, Rows, *single);
        EXPECT_EQ(gpu.uploadFromRegion(worker.get(), f, snapshots, 1, storage, 0, false, 0, Rows, *single), nullptr);
        EXPECT_EQ(gpu.uploadFromRegion(worker.get(), f, snapshots, 2, storage, 0, false, Rows, Rows, *single), nullptr);
        EXPECT_NE(gpu.uploadFromRegion(worker.get(), f, snapshots, 3, storage, 0, false, 0, Rows, *single), nullptr);
    });
    EXPECT_EQ(gpu.changedPixels, 1u);
}

// A target drawn from game memory and encoded back gives the same bytes with dither off, with one
// sample and with four, at scales 1, 2 and 3 (each game pixel reads its own drawn texels); two
// encodings of one frame come back in recording order, the second into a larger slot that keeps
// the first's rows.
TEST_F(FramebufferChangesTest, TargetsAreEncodedBackByteForByte) {
    constexpr uint32_t W = 20, H = 10;
    for (uint32_t samples : {1u, 4u}) {
        const FixedPipelineSet& pipelines = samples == 1 ? *single : *multi;
        RenderMultisampling ms;
        ms.sampleCount = samples;
        for (uint32_t c = 0; c < std::size(kKinds) * 3; c++) {
            const Kind& kind = kKinds[c / 3];
            const uint32_t scale = c % 3 + 1;
            SCOPED_TRACE(std::string(kind.name) + " with " + std::to_string(samples) + " samples at scale " +
                         std::to_string(scale));
            const bool depth = kind.format == kDepthFormat;
            const std::vector<uint8_t> rdram = gameMemory(kind, W, H);
            const Framebuffer f = framebuffer(kind, W, H);
            FramebufferGpu gpu;
            FramebufferStorage storage;
            RenderTarget target(kAddress, depth ? RenderTargetDepth : RenderTargetColor, ms, false);
            target.grow(worker.get(), W * scale, H * scale);
            target.resolutionScale[0] = target.resolutionScale[1] = float(scale);
            record([&] {
                FramebufferStorageEntry& entry = gpu.uploadToStorage(worker.get(), f, storage, kind.format, true,
                                                                     rdram.data(), kRdramSize, 0, H, pipelines);
                depth ? target.clearDepthTarget(worker.get()) : target.clearTarget(worker.get());
                target.copyFromChanges(worker.get(), entry, W, H, 0, pipelines);
            });
            gpu.changes.reset();
            record([&] {
                gpu.changes.encodeRows(worker.get(), target, W, 0, H / 2, kind.siz, kind.format, kNoDither, 0,
                                       pipelines);
                gpu.changes.encodeRows(worker.get(), target, W, H / 2, H, kind.siz, kind.format, kNoDither, 0,
                                       pipelines);
            });
            std::vector<uint8_t> back(rdram.size(), 0xCD);
            gpu.copyRowsToMemory(f, back.data(), uint32_t(back.size()), 0, H / 2);
            gpu.copyRowsToMemory(f, back.data(), uint32_t(back.size()), H / 2, H);
            EXPECT_EQ(back, rdram);
        }
    }
}

// Depth and colour targets of one framebuffer converted into each other keep the console's 16-bit
// word: encoded back with dither off, the converted target gives its source's bytes (less the
// depth's two delta bits, which a depth target does not keep), with one sample and with four.
TEST_F(FramebufferChangesTest, DepthAndColourConvertByteForByte) {
    constexpr uint32_t W = 16, H = 8, S = 2;
    const Kind colorAsDepth = {"rgba16 as depth", 2, kDepthFormat,
                               [](uint32_t x, uint32_t y) { return kKinds[0].pixel(x, y) & ~3u; }};
    const Kind depthAsColor = {"depth as rgba16", 2, 0, kKinds[2].pixel};
    struct Case {
        const Kind* source;
        const Kind* encoded; // the converted target's kind and the bytes expected of it
    };
    const Case cases[] = {{&kKinds[2], &depthAsColor}, {&kKinds[0], &colorAsDepth}};
    for (uint32_t samples : {1u, 4u}) {
        const FixedPipelineSet& pipelines = samples == 1 ? *single : *multi;
        RenderMultisampling ms;
        ms.sampleCount = samples;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.source->name) + " with " + std::to_string(samples) + " samples");
            const bool fromDepth = c.source->format == kDepthFormat;
            const std::vector<uint8_t> rdram = gameMemory(*c.source, W, H);
            const Framebuffer f = framebuffer(*c.source, W, H);
            FramebufferGpu gpu;
            FramebufferStorage storage;
            RenderTarget source(kAddress, fromDepth ? RenderTargetDepth : RenderTargetColor, ms, false);
            RenderTarget converted(kAddress, fromDepth ? RenderTargetColor : RenderTargetDepth, ms, false);
            for (RenderTarget* target : {&source, &converted}) {
                target->grow(worker.get(), W * S, H * S);
                target->resolutionScale[0] = target->resolutionScale[1] = float(S);
            }
            record([&] {
                FramebufferStorageEntry& entry = gpu.uploadToStorage(worker.get(), f, storage, c.source->format, true,
                                                                     rdram.data(), kRdramSize, 0, H, pipelines);
                fromDepth ? source.clearDepthTarget(worker.get()) : source.clearTarget(worker.get());
                source.copyFromChanges(worker.get(), entry, W, H, 0, pipelines);
                converted.convertFromTarget(worker.get(), source, 0, 0, W * S, H * S, pipelines);
            });
            gpu.changes.reset();
            record([&] {
                gpu.changes.encodeRows(worker.get(), converted, W, 0, H, 2, c.encoded->format, kNoDither, 0,
                                       pipelines);
            });
            std::vector<uint8_t> back(rdram.size(), 0xCD);
            gpu.copyRowsToMemory(f, back.data(), uint32_t(back.size()), 0, H);
            EXPECT_EQ(back, gameMemory(*c.encoded, W, H));
        }
    }
}

} // namespace
} // namespace Prism
