// The texture decode on lavapipe: every texel format and size of TMEM against texels computed by
// hand, odd rows with swapped halves, 32-bit RGBA over both halves, both palette kinds, odd 4-bit
// widths, tiles that run past the end of TMEM, and the mip chain made from level 0.
#include <gtest/gtest.h>

#include <cstring>

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using namespace keel;

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

struct Texel {
    uint32_t x, y;
    uint32_t expected;
};

struct DecodeCase {
    const char* name;
    uint32_t fmt, siz, address, stride, tlut, palette, width, height;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> bytes; // TMEM offset, bytes
    std::vector<Texel> texels;
};

class TextureDecodeGpuTest : public test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        pipelines = std::make_unique<FixedPipelineSet>(false, false);
        pipelines->buildCorePipelines(context->renderInterface.get(), context->device.get());
    }
    static void TearDownTestSuite() {
        pipelines.reset();
        VulkanTest::TearDownTestSuite();
    }

    std::unique_ptr<RenderTexture> tmemTexture(const std::vector<uint8_t>& tmem) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_1D;
        desc.width = 4096;
        desc.height = 1;
        desc.format = RenderFormat::R8_UINT;
        auto texture = device().createTexture(desc);
        auto upload = context->uploadBuffer(tmem.data(), tmem.size(), RenderBufferFlag::NONE);
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{texture.get(), RenderTextureLayout::COPY_DEST};
            list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                                   RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8_UINT, 4096,
                                                                              1, 1, 4096));
        });
        return texture;
    }

    // Decodes every level of the tile and returns the texels level by level.
    std::vector<std::vector<uint32_t>> decode(const DecodeCase& c, uint32_t levels) {
        std::vector<uint8_t> tmem(4096);
        for (const auto& [offset, bytes] : c.bytes) std::memcpy(tmem.data() + offset, bytes.data(), bytes.size());
        auto source = tmemTexture(tmem);
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = c.width;
        desc.height = c.height;
        desc.mipLevels = levels;
        desc.format = RenderFormat::R8G8B8A8_UNORM;
        desc.flags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
        auto target = device().createTexture(desc);
        std::vector<std::unique_ptr<RenderTextureView>> views;
        std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> sets;
        for (uint32_t level = 0; level < levels; level++) {
            RenderTextureViewDesc view;
            view.format = RenderFormat::R8G8B8A8_UNORM;
            view.dimension = RenderTextureViewDimension::TEXTURE_2D;
            view.mipSlice = level;
            views.push_back(target->createTextureView(view));
            sets.push_back(std::make_unique<TextureDecodeDescriptorSet>(&device()));
            sets.back()->descriptorSet->setTexture(sets.back()->TMEM, source.get(), RenderTextureLayout::SHADER_READ);
            sets.back()->descriptorSet->setTexture(sets.back()->RGBA32, target.get(), RenderTextureLayout::GENERAL,
                                                   views.back().get());
        }
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barriers[] = {{source.get(), RenderTextureLayout::SHADER_READ},
                                               {target.get(), RenderTextureLayout::GENERAL}};
            list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
            list.setPipeline(pipelines->textureDecode.pipeline.get());
            list.setComputePipelineLayout(pipelines->textureDecode.layout.get());
            for (uint32_t level = 0; level < levels; level++) {
                const uint32_t width = c.width >> level, height = c.height >> level;
                const shaders::TextureDecodeCB constants{{width, height}, c.fmt, c.siz, c.address, c.stride,
                                                         c.tlut, c.palette, level};
                list.setComputePushConstants(0, &constants);
                list.setComputeDescriptorSet(sets[level]->descriptorSet.get(), 0);
                list.dispatch((width + 7) / 8, (height + 7) / 8, 1);
            }
        });
        std::vector<std::vector<uint32_t>> result;
        for (uint32_t level = 0; level < levels; level++) {
            const uint32_t width = c.width >> level, height = c.height >> level;
            auto readback = device().createBuffer({uint64_t(width) * height * 4, RenderHeapType::READBACK, 0, false});
            context->run([&](RenderCommandList& list) {
                RenderTextureBarrier barrier{target.get(), RenderTextureLayout::COPY_SOURCE};
                list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
                list.copyTextureToBuffer(RenderTextureCopyLocation::PlacedFootprint(readback.get(),
                                                                                    RenderFormat::R8G8B8A8_UNORM, width,
                                                                                    height, 1, width),
                                         RenderTextureCopyLocation::Subresource(target.get(), level));
                barrier.layout = RenderTextureLayout::GENERAL;
                list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &barrier, 1);
            });
            std::vector<uint32_t> texels(width * height);
            std::memcpy(texels.data(), readback->map(), texels.size() * 4);
            readback->unmap();
            result.push_back(std::move(texels));
        }
        return result;
    }

    static inline std::unique_ptr<FixedPipelineSet> pipelines;
};

constexpr uint32_t RGBA = 0, CI = 2, IA = 3, I = 4;
constexpr uint32_t Bits4 = 0, Bits8 = 1, Bits16 = 2, Bits32 = 3;
constexpr uint32_t PaletteRGBA16 = 0x8000, PaletteIA16 = 0xC000;

TEST_F(TextureDecodeGpuTest, EveryFormatAgainstHandDecodedTexels) {
    const std::vector<DecodeCase> cases = {
        // 5-5-5-1: five-bit channels widened by repeating their top bits.
        {"RGBA16, odd row swapped", RGBA, Bits16, 0, 8, 0, 0, 4, 2,
         {{0, {0xF8, 0x01, 0x07, 0xC0, 0x84, 0x21}}, {12, {0x00, 0x3F}}},
         {{0, 0, rgba(255, 0, 0, 255)}, {1, 0, rgba(0, 255, 0, 0)}, {2, 0, rgba(132, 132, 132, 255)},
          {0, 1, rgba(0, 0, 255, 255)}}},
        {"RGBA32, red-green low, blue-alpha high", RGBA, Bits32, 16, 8, 0, 0, 2, 2,
         {{16, {10, 20, 30, 40}}, {2064, {50, 60, 70, 80}}, {28, {1, 2}}, {2076, {3, 4}}},
         {{0, 0, rgba(10, 20, 50, 60)}, {1, 0, rgba(30, 40, 70, 80)}, {0, 1, rgba(1, 2, 3, 4)}}},
        {"IA4: three-bit intensity, one-bit alpha", IA, Bits4, 0, 8, 0, 0, 2, 1,
         {{0, {0xA7}}},
         {{0, 0, rgba(182, 182, 182, 0)}, {1, 0, rgba(109, 109, 109, 255)}}},
        {"IA8", IA, Bits8, 0, 8, 0, 0, 1, 1, {{0, {0x9C}}}, {{0, 0, rgba(153, 153, 153, 204)}}},
        {"IA16", IA, Bits16, 0, 8, 0, 0, 1, 1, {{0, {0x80, 0xFF}}}, {{0, 0, rgba(128, 128, 128, 255)}}},
        {"I4, odd width, odd row", I, Bits4, 0, 8, 0, 0, 3, 2,
         {{0, {0x3C, 0x70}}, {12, {0x90}}},
         {{0, 0, rgba(51, 51, 51, 51)}, {1, 0, rgba(204, 204, 204, 204)}, {2, 0, rgba(119, 119, 119, 119)},
          {0, 1, rgba(153, 153, 153, 153)}}},
        {"I8", I, Bits8, 8, 8, 0, 0, 1, 1, {{8, {0x5A}}}, {{0, 0, rgba(90, 90, 90, 90)}}},
        // Palette entries in the high half, one 64-bit word each (written four times; the first is read).
        {"CI4 with an RGBA16 palette", CI, Bits4, 0, 8, PaletteRGBA16, 2, 2, 1,
         {{0, {0x1F}}, {2048 + 33 * 8, {0xF8, 0x01}}, {2048 + 47 * 8, {0x07, 0xC1}}},
         {{0, 0, rgba(255, 0, 0, 255)}, {1, 0, rgba(0, 255, 0, 255)}}},
        {"CI8 with an IA16 palette", CI, Bits8, 0, 8, PaletteIA16, 0, 1, 1,
         {{0, {200}}, {2048 + 200 * 8, {0x40, 0xC0}}},
         {{0, 0, rgba(64, 64, 64, 192)}}},
        // A tile that reaches past TMEM wraps to its start; with a palette, past the low half.
        {"RGBA16 past the end", RGBA, Bits16, 4088, 8, 0, 0, 8, 1,
         {{4094, {0xF8, 0x01}}, {0, {0x00, 0x3F}}},
         {{3, 0, rgba(255, 0, 0, 255)}, {4, 0, rgba(0, 0, 255, 255)}}},
        {"CI8 past the low half", CI, Bits8, 2040, 8, PaletteRGBA16, 0, 10, 1,
         {{0, {5}}, {2048 + 5 * 8, {0x07, 0xC1}}},
         {{8, 0, rgba(0, 255, 0, 255)}}},
    };
    for (const DecodeCase& c : cases) {
        const std::vector<uint32_t> texels = decode(c, 1)[0];
        for (const Texel& t : c.texels) {
            EXPECT_EQ(texels[t.y * c.width + t.x], t.expected) << c.name << " texel " << t.x << "," << t.y;
        }
    }
}

TEST_F(TextureDecodeGpuTest, MipLevelsAverageLevelZero) {
    // A 4 x 4 I8 tile: level 1 averages each 2 x 2 block, level 2 all sixteen.
    const std::vector<uint8_t> rows = {10, 30, 100, 120, 50, 70, 140, 160, 0, 0, 200, 200, 4, 8, 240, 240};
    DecodeCase c{"I8 4 x 4", I, Bits8, 0, 8, 0, 0, 4, 4, {}, {}};
    for (uint32_t y = 0; y < 4; y++) {
        std::vector<uint8_t> row(rows.begin() + y * 4, rows.begin() + y * 4 + 4);
        c.bytes.push_back({(y * 8) ^ ((y & 1) ? 4u : 0u), row});
    }
    const std::vector<std::vector<uint32_t>> levels = decode(c, 3);
    auto gray = [](uint32_t v) { return rgba(v, v, v, v); };
    EXPECT_EQ(levels[0][5], gray(70));
    EXPECT_EQ(levels[1], (std::vector<uint32_t>{gray(40), gray(130), gray(3), gray(220)}));
    EXPECT_EQ(levels[2], std::vector<uint32_t>{gray(98)});
}

} // namespace
} // namespace Prism
