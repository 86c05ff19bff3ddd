// The fixed pipelines on lavapipe under the validation layer: every record is created at one and
// at four samples and back, and the generic passes written here compute what they should,
// checked against small CPU references.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/shaders/target_interfaces.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using namespace keel;

constexpr uint32_t StorageFlags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;

uint32_t channel(uint32_t texel, int c) { return (texel >> (8 * c)) & 0xFF; }

class FixedPipelinesGpuTest : public test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        pipelines = std::make_unique<FixedPipelineSet>(false, false);
        pipelines->buildCorePipelines(context->renderInterface.get(), context->device.get());
        RenderMultisampling multisampling;
        multisampling.sampleCount = 4;
        pipelines->buildSampleCountPipelines(context->renderInterface.get(), context->device.get(), multisampling);
    }
    static void TearDownTestSuite() {
        pipelines.reset();
        VulkanTest::TearDownTestSuite();
    }

    std::unique_ptr<RenderTexture> texture(uint32_t width, uint32_t height, RenderFormat format, uint32_t flags,
                                           uint32_t samples = 1) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.flags = flags;
        desc.multisampling.sampleCount = samples;
        return device().createTexture(desc);
    }

    // A 4x4 texture of the given 32-bit texels (RGBA8 unless told), ready to be sampled.
    std::unique_ptr<RenderTexture> input(const std::vector<uint32_t>& texels,
                                         RenderFormat format = RenderFormat::R8G8B8A8_UNORM,
                                         uint32_t flags = RenderTextureFlag::NONE) {
        auto result = texture(4, 4, format, flags);
        auto upload = context->uploadBuffer(texels.data(), texels.size() * 4, RenderBufferFlag::NONE);
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{result.get(), RenderTextureLayout::COPY_DEST};
            list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(result.get()),
                                   RenderTextureCopyLocation::PlacedFootprint(upload.get(), format, 4, 4, 1, 4));
        });
        return result;
    }

    std::vector<uint32_t> read(RenderTexture& target, RenderFormat format, uint32_t width, uint32_t height) {
        const std::vector<uint8_t> bytes = context->readback(target, format, width, height);
        std::vector<uint32_t> texels(width * height);
        std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
        return texels;
    }

    // Draws the record's full-screen triangle into `target` with one set at index 0.
    template <class Constants>
    void draw(const FixedPipeline& record, RenderTexture& target, RenderDescriptorSet* set, const Constants& constants,
              std::initializer_list<RenderTexture*> sampled) {
        const RenderTexture* attachments[] = {&target};
        RenderFramebufferDesc desc;
        desc.colorAttachments = attachments;
        desc.colorAttachmentsCount = 1;
        auto framebuffer = device().createFramebuffer(desc);
        context->run([&](RenderCommandList& list) {
            for (RenderTexture* texture : sampled) {
                RenderTextureBarrier barrier{texture, RenderTextureLayout::SHADER_READ};
                list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
            }
            RenderTextureBarrier barrier{&target, RenderTextureLayout::COLOR_WRITE};
            list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
            list.setFramebuffer(framebuffer.get());
            RenderViewport viewport{0, 0, float(framebuffer->getWidth()), float(framebuffer->getHeight()), 0, 1};
            list.setViewports(&viewport, 1);
            RenderRect scissor{0, 0, int32_t(framebuffer->getWidth()), int32_t(framebuffer->getHeight())};
            list.setScissors(&scissor, 1);
            list.setPipeline(record.pipeline.get());
            list.setGraphicsPipelineLayout(record.layout.get());
            list.setGraphicsDescriptorSet(set, 0);
            list.setGraphicsPushConstants(0, &constants);
            list.drawInstanced(3, 1, 0, 0);
        });
    }

    static inline std::unique_ptr<FixedPipelineSet> pipelines;
};

const std::vector<uint32_t> pattern = [] {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; i++) texels[i] = 0xFF000000u | (i * 16) | ((255 - i * 8) << 8) | ((i * i) << 16);
    return texels;
}();

TEST_F(FixedPipelinesGpuTest, EveryRecordIsCreatedAtOneAndFourSamplesAndBack) {
    FixedPipelineSet fresh(false, false);
    testing::internal::CaptureStderr();
    fresh.buildCorePipelines(context->renderInterface.get(), &device());
    for (uint32_t count : {1u, 4u, 1u}) {
        RenderMultisampling multisampling;
        multisampling.sampleCount = count;
        fresh.buildSampleCountPipelines(context->renderInterface.get(), &device(), multisampling);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("failed"), std::string::npos) << messages;
    for (const FixedPipeline* record : fresh.records()) {
        EXPECT_NE(record->pipeline, nullptr);
        EXPECT_NE(record->layout, nullptr);
    }
}

TEST_F(FixedPipelinesGpuTest, BoxFilterAveragesEachBlockFromTheMisalignedGrid) {
    auto source = input(pattern);
    for (const shaders::int2 misalignment : {shaders::int2{0, 0}, shaders::int2{1, 0}, shaders::int2{1, 1}}) {
        auto output = texture(2, 2, RenderFormat::R8G8B8A8_UNORM, StorageFlags);
        BoxFilterDescriptorSet set(&device());
        set.descriptorSet->setTexture(set.gInput, source.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.gOutput, output.get(), RenderTextureLayout::GENERAL);
        const shaders::BoxFilterCB constants{{2, 2}, {2, 2}, misalignment};
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barriers[] = {{source.get(), RenderTextureLayout::SHADER_READ},
                                               {output.get(), RenderTextureLayout::GENERAL}};
            list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
            list.setPipeline(pipelines->boxFilter.pipeline.get());
            list.setComputePipelineLayout(pipelines->boxFilter.layout.get());
            list.setComputeDescriptorSet(set.descriptorSet.get(), 0);
            list.setComputePushConstants(0, &constants);
            list.dispatch(1, 1, 1);
        });
        const std::vector<uint32_t> result = read(*output, RenderFormat::R8G8B8A8_UNORM, 2, 2);
        for (int oy = 0; oy < 2; oy++) {
            for (int ox = 0; ox < 2; ox++) {
                for (int c = 0; c < 4; c++) {
                    float sum = 0;
                    for (int y = 0; y < 2; y++) {
                        for (int x = 0; x < 2; x++) {
                            const int tx = std::clamp(ox * 2 - misalignment.x + x, 0, 3);
                            const int ty = std::clamp(oy * 2 - misalignment.y + y, 0, 3);
                            sum += float(channel(pattern[ty * 4 + tx], c));
                        }
                    }
                    EXPECT_NEAR(float(channel(result[oy * 2 + ox], c)), sum / 4, 1.0f)
                        << "texel " << ox << "," << oy << " channel " << c << " misalignment " << misalignment.x;
                }
            }
        }
    }
}

TEST_F(FixedPipelinesGpuTest, TextureCopyScrollsWithWrapAround) {
    auto source = input(pattern);
    auto target = texture(4, 4, colorTargetFormat(false), RenderTextureFlag::RENDER_TARGET);
    TextureCopyDescriptorSet set(&device());
    set.descriptorSet->setTexture(set.gInput, source.get(), RenderTextureLayout::SHADER_READ);
    draw(pipelines->textureCopy, *target, set.descriptorSet.get(), shaders::TextureCopyCB{{0.25f, 0.0f}, {1.0f, 1.0f}},
         {source.get()});
    const std::vector<uint32_t> result = read(*target, RenderFormat::R8G8B8A8_UNORM, 4, 4);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            EXPECT_EQ(result[y * 4 + x], pattern[y * 4 + (x + 1) % 4]) << x << "," << y;
        }
    }
}

TEST_F(FixedPipelinesGpuTest, VideoInterfaceStretchesTheVideoImageIntoTheSwapChainFormat) {
    auto source = input(pattern);
    auto target = texture(8, 8, RenderFormat::B8G8R8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    SingleBindingDescriptorSet set(pipelines->nearestSamplers.borderBorder.get(), &device());
    set.descriptorSet->setTexture(set.gInput, source.get(), RenderTextureLayout::SHADER_READ);
    draw(pipelines->videoInterfaceNearest, *target, set.descriptorSet.get(),
         shaders::VideoInterfaceCB{{4.0f, 4.0f}, {4.0f, 4.0f}, 1.0f}, {source.get()});
    const std::vector<uint32_t> result = read(*target, RenderFormat::B8G8R8A8_UNORM, 8, 8);
    for (uint32_t y = 0; y < 8; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            const uint32_t expected = pattern[(y / 2) * 4 + x / 2];
            const uint32_t texel = result[y * 8 + x];
            // Stored as B, G, R, A.
            EXPECT_NEAR(float(channel(texel, 2)), float(channel(expected, 0)), 1.0f) << x << "," << y;
            EXPECT_NEAR(float(channel(texel, 1)), float(channel(expected, 1)), 1.0f) << x << "," << y;
            EXPECT_NEAR(float(channel(texel, 0)), float(channel(expected, 2)), 1.0f) << x << "," << y;
            EXPECT_EQ(channel(texel, 3), 255u);
        }
    }
}

TEST_F(FixedPipelinesGpuTest, ResolveAndMultisampledCopyKeepTheSampledColour) {
    auto multisampled = texture(4, 4, colorTargetFormat(false), RenderTextureFlag::RENDER_TARGET, 4);
    const RenderTexture* attachments[] = {multisampled.get()};
    RenderFramebufferDesc desc;
    desc.colorAttachments = attachments;
    desc.colorAttachmentsCount = 1;
    auto framebuffer = device().createFramebuffer(desc);
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{multisampled.get(), RenderTextureLayout::COLOR_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.setFramebuffer(framebuffer.get());
        list.clearColor(0, {0.2f, 0.4f, 0.6f, 1.0f});
    });
    TextureCopyDescriptorSet set(&device());
    set.descriptorSet->setTexture(set.gInput, multisampled.get(), RenderTextureLayout::SHADER_READ);

    auto resolved = texture(4, 4, colorTargetFormat(false), RenderTextureFlag::RENDER_TARGET);
    draw(pipelines->msaaResolve, *resolved, set.descriptorSet.get(), shaders::TextureCopyCB{{0, 0}, {1, 1}},
         {multisampled.get()});
    for (uint32_t texel : read(*resolved, RenderFormat::R8G8B8A8_UNORM, 4, 4)) {
        EXPECT_NEAR(float(channel(texel, 0)), 51.0f, 1.0f);
        EXPECT_NEAR(float(channel(texel, 1)), 102.0f, 1.0f);
        EXPECT_NEAR(float(channel(texel, 2)), 153.0f, 1.0f);
    }

    // The per-sample copy into another multisampled target, resolved again by drawing.
    auto copy = texture(4, 4, colorTargetFormat(false), RenderTextureFlag::RENDER_TARGET, 4);
    draw(pipelines->renderTargetCopyMS, *copy, set.descriptorSet.get(), uint32_t(0), {multisampled.get()});
    TextureCopyDescriptorSet copySet(&device());
    copySet.descriptorSet->setTexture(copySet.gInput, copy.get(), RenderTextureLayout::SHADER_READ);
    draw(pipelines->msaaResolve, *resolved, copySet.descriptorSet.get(), shaders::TextureCopyCB{{0, 0}, {1, 1}},
         {copy.get()});
    for (uint32_t texel : read(*resolved, RenderFormat::R8G8B8A8_UNORM, 4, 4)) {
        EXPECT_NEAR(float(channel(texel, 2)), 153.0f, 1.0f);
    }
}

// Fog over the drawn scene by distance: the stored depth gives w = depthB / (d - depthA) and the
// eye ray's length scales it; haze is the density per 4096 units, so at twice ln 2 x 2048 a pixel
// 2 units away is half fogged. Pixels at the cleared far depth or past the far end keep their
// colour, and the target's alpha is never written.
TEST_F(FixedPipelinesGpuTest, SkyFogThickensWithDistanceAndSparesTheSky) {
    const float depths[4] = {0.5f, 0.25f, 1.0f, 0.125f};
    std::vector<uint32_t> depthTexels(16);
    for (uint32_t i = 0; i < 16; i++) depthTexels[i] = std::bit_cast<uint32_t>(depths[i % 4]);
    depthTexels[4] = std::bit_cast<uint32_t>(-0.5f); // behind the projection's far end
    auto depth = input(depthTexels, RenderFormat::R32_FLOAT);
    auto target = input(std::vector<uint32_t>(16, 0x40000000u), colorTargetFormat(false), RenderTextureFlag::RENDER_TARGET);
    TextureCopyDescriptorSet set(&device());
    set.descriptorSet->setTexture(set.gInput, depth.get(), RenderTextureLayout::SHADER_READ);
    shaders::SkyFogCB fog{};
    fog.dirW = {1.0f, 0.0f, 0.0f, 0.0f};
    fog.fogColor = {1.0f, 1.0f, 1.0f, 1.0f};
    fog.depthA = 0.0f;
    fog.depthB = 1.0f;
    fog.haze = 2048.0f * std::log(2.0f);
    // The suite's set is built for four samples; the fog here draws into a single-sample target.
    pipelines->buildSampleCountPipelines(context->renderInterface.get(), context->device.get(), RenderMultisampling{});
    draw(pipelines->skyFog, *target, set.descriptorSet.get(), fog, {depth.get()});
    RenderMultisampling four;
    four.sampleCount = 4;
    pipelines->buildSampleCountPipelines(context->renderInterface.get(), context->device.get(), four);
    const std::vector<uint32_t> result = read(*target, RenderFormat::R8G8B8A8_UNORM, 4, 4);
    const float expected[4] = {0.5f, 0.75f, 0.0f, 0.9375f};
    for (uint32_t i = 0; i < 16; i++) {
        const float amount = i == 4 ? 0.0f : expected[i % 4];
        for (int c = 0; c < 3; c++) EXPECT_NEAR(float(channel(result[i], c)), amount * 255.0f, 1.0f) << i;
        EXPECT_EQ(channel(result[i], 3), 0x40u) << i;
    }
}

// The vertex test copies a draw's face indices when its vertex lies in front of the background
// depth at its scaled pixel, and writes zeros (degenerate triangles) when the vertex is behind it,
// behind the eye or off the target.
TEST_F(FixedPipelinesGpuTest, VertexTestKeepsTheFacesOfAVisibleVertexOnly) {
    std::vector<uint32_t> background(16, std::bit_cast<uint32_t>(0.5f));
    background[1 * 4 + 3] = std::bit_cast<uint32_t>(0.3f);
    auto depth = input(background, RenderFormat::R32_FLOAT);
    struct Case {
        float x, y, z, w; // native pixels, z / w as the raster writes it
        float scale;
        bool visible;
    };
    const Case cases[] = {
        {1.5f, 0.5f, 0.4f, 2.0f, 1.0f, true},   // in front, pixel (1, 0)
        {1.5f, 0.5f, 0.4f, 2.0f, 2.0f, false},  // the same at scale 2 lands on (3, 1), nearer
        {0.5f, 2.5f, 0.6f, 1.0f, 1.0f, false},  // behind the background
        {0.5f, 0.5f, 0.1f, -1.0f, 1.0f, false}, // behind the eye
        {9.0f, 0.5f, 0.1f, 1.0f, 1.0f, false},  // off the target
    };
    constexpr uint32_t N = std::size(cases);
    std::vector<float> positions;
    for (const Case& c : cases) {
        for (float v : {c.x * c.w, c.y * c.w, c.z * c.w, c.w}) positions.push_back(v);
    }
    const uint32_t faces[4] = {0, 7, 8, 9};
    auto screenPos = context->uploadBuffer(positions.data(), positions.size() * 4, RenderBufferFlag::STORAGE);
    auto source = context->uploadBuffer(faces, sizeof(faces), RenderBufferFlag::STORAGE);
    const uint64_t bytes = N * 3 * 4;
    auto output = device().createBuffer(
        {bytes, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS, false});
    auto readback = device().createBuffer({bytes, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    RSPVertexTestZDescriptorSet set(&device());
    const RenderBufferStructuredView position{16, 0}, word{4, 0};
    set.descriptorSet->setBuffer(set.screenPos, screenPos.get(), 0, &position);
    set.descriptorSet->setBuffer(set.srcFaceIndices, source.get(), 0, &word);
    set.descriptorSet->setBuffer(set.dstFaceIndices, output.get(), 0, &word);
    RasterFramebufferDescriptorSet framebufferSet(&device());
    framebufferSet.descriptorSet->setTexture(framebufferSet.gBackgroundDepth, depth.get(),
                                             RenderTextureLayout::SHADER_READ);
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{depth.get(), RenderTextureLayout::SHADER_READ};
        list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &barrier, 1);
        list.setPipeline(pipelines->rspVertexTestZ.pipeline.get());
        list.setComputePipelineLayout(pipelines->rspVertexTestZ.layout.get());
        list.setComputeDescriptorSet(set.descriptorSet.get(), 0);
        list.setComputeDescriptorSet(framebufferSet.descriptorSet.get(), 1);
        for (uint32_t i = 0; i < N; i++) {
            const shaders::RSPVertexTestZCB constants{{cases[i].scale, cases[i].scale}, i, 1, i * 3, 3};
            list.setComputePushConstants(0, &constants);
            list.dispatch(1, 1, 1);
        }
        RenderBufferBarrier copy{output.get(), RenderBufferAccess::READ};
        list.barriers(RenderBarrierStage::COPY, &copy, 1, nullptr, 0);
        list.copyBufferRegion(readback->at(0), output->at(0), bytes);
    });
    std::vector<uint32_t> result(N * 3);
    std::memcpy(result.data(), readback->map(), bytes);
    readback->unmap();
    for (uint32_t i = 0; i < N; i++) {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(result[i * 3 + k], cases[i].visible ? faces[1 + k] : 0u) << i;
    }
}

} // namespace
} // namespace Prism
