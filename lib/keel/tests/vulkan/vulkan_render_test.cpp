// Drawing through the interface on the Vulkan back end, read back and checked against
// independent CPU references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "boundless_frag.h"
#include "dual_source_frag.h"
#include "fullscreen_vert.h"
#include "triangle_frag.h"
#include "triangle_reference.hpp"
#include "triangle_vert.h"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

using test::Vertex;

std::unique_ptr<RenderTexture> colorTarget(RenderDevice& device, uint32_t width, uint32_t height, uint32_t samples = 1) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    desc.flags = RenderTextureFlag::RENDER_TARGET;
    desc.multisampling.sampleCount = samples;
    return device.createTexture(desc);
}

// Draw state every test here shares: one colour target, dynamic viewport and scissor.
void beginTarget(RenderCommandList& list, RenderTexture& target, RenderFramebuffer& framebuffer, RenderColor clear) {
    RenderTextureBarrier barrier{&target, RenderTextureLayout::COLOR_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(&framebuffer);
    RenderViewport viewport{0, 0, float(framebuffer.getWidth()), float(framebuffer.getHeight()), 0, 1};
    list.setViewports(&viewport, 1);
    RenderRect scissor{0, 0, int32_t(framebuffer.getWidth()), int32_t(framebuffer.getHeight())};
    list.setScissors(&scissor, 1);
    list.clearColor(0, clear);
}

class VulkanRenderTest : public test::VulkanTest {
protected:
    std::unique_ptr<RenderFramebuffer> framebufferOf(RenderTexture* texture) {
        const RenderTexture* attachments[] = {texture};
        RenderFramebufferDesc desc;
        desc.colorAttachments = attachments;
        desc.colorAttachmentsCount = 1;
        return device().createFramebuffer(desc);
    }

    std::unique_ptr<RenderPipeline> trianglePipeline(RenderPipelineLayout& layout, uint32_t samples) {
        vertexShader = context->shader(triangle_vert_spv, sizeof(triangle_vert_spv));
        pixelShader = context->shader(triangle_frag_spv, sizeof(triangle_frag_spv));
        static const RenderInputSlot slot{0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX};
        static const RenderInputElement elements[] = {
            {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
            {"COLOR", 0, 1, RenderFormat::R32G32B32_FLOAT, 0, 8},
        };
        RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = &layout;
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        desc.renderTargetCount = 1;
        desc.multisampling.sampleCount = samples;
        desc.inputSlots = &slot;
        desc.inputSlotsCount = 1;
        desc.inputElements = elements;
        desc.inputElementsCount = 2;
        return device().createGraphicsPipeline(desc);
    }

    // A full-screen pass whose pixel shader samples the texture of the set that a push constant
    // names.
    std::unique_ptr<RenderPipelineLayout> boundlessLayout(const RenderDescriptorSetDesc& setDesc) {
        static const RenderPushConstantRange pushRange{0, 0, 0, 4, RenderShaderStageFlag::PIXEL};
        RenderPipelineLayoutDesc layoutDesc;
        layoutDesc.pushConstantRanges = &pushRange;
        layoutDesc.pushConstantRangesCount = 1;
        layoutDesc.descriptorSetDescs = &setDesc;
        layoutDesc.descriptorSetDescsCount = 1;
        return device().createPipelineLayout(layoutDesc);
    }

    std::unique_ptr<RenderPipeline> boundlessPipeline(RenderPipelineLayout& layout) {
        vertexShader = context->shader(fullscreen_vert_spv, sizeof(fullscreen_vert_spv));
        pixelShader = context->shader(boundless_frag_spv, sizeof(boundless_frag_spv));
        RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = &layout;
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        desc.renderTargetCount = 1;
        return device().createGraphicsPipeline(desc);
    }

    std::unique_ptr<RenderShader> vertexShader, pixelShader;
};

TEST_F(VulkanRenderTest, TriangleMatchesTheReferenceImage) {
    constexpr uint32_t width = 32, height = 24;
    const Vertex vertices[3] = {{-0.83f, -0.91f, 1, 0, 0}, {0.87f, -0.61f, 0, 1, 0}, {0.07f, 0.89f, 0, 0, 1}};
    auto target = colorTarget(device(), width, height);
    auto framebuffer = framebufferOf(target.get());
    auto layout = device().createPipelineLayout({});
    auto pipeline = trianglePipeline(*layout, 1);
    auto vertexBuffer = context->uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);

    context->run([&](RenderCommandList& list) {
        beginTarget(list, *target, *framebuffer, {0.0f, 0.0f, 0.0f, 1.0f});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        RenderVertexBufferView view{RenderBufferReference(vertexBuffer.get()), sizeof(vertices)};
        list.setVertexBuffers(0, &view, 1, nullptr);
        list.drawInstanced(3, 1, 0, 0);
    });
    const std::vector<uint8_t> pixels = context->readback(*target, RenderFormat::R8G8B8A8_UNORM, width, height);

    test::expectTriangleImage(pixels, vertices, width, height);
}

TEST_F(VulkanRenderTest, MultisampledEdgesResolveToCoverage) {
    const uint32_t supported = device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM);
    if (!(supported & 4)) GTEST_SKIP() << "no 4x multisampling";
    constexpr uint32_t size = 16;
    // The diagonal runs through pixel corners, so every pixel on it is exactly half covered.
    const Vertex vertices[3] = {{-1, -1, 1, 1, 1}, {1, 1, 1, 1, 1}, {-1, 1, 1, 1, 1}};
    auto target = colorTarget(device(), size, size, 4);
    auto resolved = colorTarget(device(), size, size, 1);
    auto framebuffer = framebufferOf(target.get());
    auto layout = device().createPipelineLayout({});
    auto pipeline = trianglePipeline(*layout, 4);
    auto vertexBuffer = context->uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);

    context->run([&](RenderCommandList& list) {
        beginTarget(list, *target, *framebuffer, {0.0f, 0.0f, 0.0f, 1.0f});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        RenderVertexBufferView view{RenderBufferReference(vertexBuffer.get()), sizeof(vertices)};
        list.setVertexBuffers(0, &view, 1, nullptr);
        list.drawInstanced(3, 1, 0, 0);
        RenderTextureBarrier barriers[] = {{target.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                           {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        list.resolveTexture(resolved.get(), target.get());
    });
    const std::vector<uint8_t> pixels = context->readback(*resolved, RenderFormat::R8G8B8A8_UNORM, size, size);
    auto red = [&](uint32_t x, uint32_t y) { return int(pixels[(y * size + x) * 4]); };
    for (uint32_t i = 0; i < size; i++) {
        EXPECT_NEAR(red(i, i), 128, 2) << "diagonal pixel " << i;
    }
    EXPECT_EQ(red(0, size - 1), 255);  // below the diagonal: covered
    EXPECT_EQ(red(size - 1, 0), 0);    // above it: not
}

TEST_F(VulkanRenderTest, DualSourceBlendingUsesTheSecondOutput) {
    auto target = colorTarget(device(), 4, 4);
    auto framebuffer = framebufferOf(target.get());
    auto layout = device().createPipelineLayout({});
    auto vertex = context->shader(fullscreen_vert_spv, sizeof(fullscreen_vert_spv));
    auto pixel = context->shader(dual_source_frag_spv, sizeof(dual_source_frag_spv));
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = vertex.get();
    desc.pixelShader = pixel.get();
    desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
    desc.renderTargetCount = 1;
    RenderBlendDesc& blend = desc.renderTargetBlend[0];
    blend.blendEnabled = 1;
    blend.srcBlend = RenderBlend::ONE;
    blend.dstBlend = RenderBlend::SRC1_COLOR;
    blend.blendOp = RenderBlendOperation::ADD;
    blend.srcBlendAlpha = RenderBlend::ONE;
    blend.dstBlendAlpha = RenderBlend::ZERO;
    blend.blendOpAlpha = RenderBlendOperation::ADD;
    auto pipeline = device().createGraphicsPipeline(desc);

    context->run([&](RenderCommandList& list) {
        beginTarget(list, *target, *framebuffer, {0.5f, 1.0f, 0.5f, 1.0f});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        list.drawInstanced(3, 1, 0, 0);
    });
    const std::vector<uint8_t> pixels = context->readback(*target, RenderFormat::R8G8B8A8_UNORM, 4, 4);
    // source (0.25, 0.5, 0) + destination (0.5, 1, 0.5) x second output (0.5, 0, 1)
    EXPECT_NEAR(pixels[0], 128, 1);
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_NEAR(pixels[2], 128, 1);
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(VulkanRenderTest, BoundlessSetSamplesHundredsOfTexturesByIndex) {
    if (!device().getCapabilities().descriptorIndexing) GTEST_SKIP() << "no descriptor indexing";
    constexpr uint32_t textureCount = 300;
    constexpr uint32_t boundlessSize = 8192;
    auto colorOf = [](uint32_t i) {
        return uint32_t((i * 37) & 0xFF) | uint32_t((i * 11 + 5) & 0xFF) << 8 | uint32_t(i >> 8) << 16 | 0xFF000000u;
    };
    std::vector<uint32_t> texels(textureCount);
    for (uint32_t i = 0; i < textureCount; i++) texels[i] = colorOf(i);
    auto upload = context->uploadBuffer(texels.data(), texels.size() * 4, RenderBufferFlag::NONE);

    std::vector<std::unique_ptr<RenderTexture>> textures;
    RenderTextureDesc textureDesc;
    textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    textureDesc.width = textureDesc.height = 1;
    textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
    for (uint32_t i = 0; i < textureCount; i++) textures.push_back(device().createTexture(textureDesc));

    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::SAMPLER, 1, 0, nullptr},
                                            {RenderDescriptorRangeType::TEXTURE, boundlessSize, 1, nullptr}};
    const RenderDescriptorSetDesc setDesc{ranges, 2, true, boundlessSize};
    auto set = device().createDescriptorSet(setDesc);
    RenderSamplerDesc samplerDesc;
    samplerDesc.minFilter = samplerDesc.magFilter = RenderFilter::NEAREST;
    auto sampler = device().createSampler(samplerDesc);
    set->setSampler(0, sampler.get());
    for (uint32_t i = 0; i < textureCount; i++) {
        set->setTexture(1 + i, textures[i].get(), RenderTextureLayout::SHADER_READ);
    }

    auto layout = boundlessLayout(setDesc);
    auto pipeline = boundlessPipeline(*layout);
    auto target = colorTarget(device(), textureCount, 1);
    auto framebuffer = framebufferOf(target.get());

    context->run([&](RenderCommandList& list) {
        std::vector<RenderTextureBarrier> barriers;
        for (auto& texture : textures) barriers.push_back({texture.get(), RenderTextureLayout::COPY_DEST});
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers.data(), textureCount);
        for (uint32_t i = 0; i < textureCount; i++) {
            list.copyTextureRegion(RenderTextureCopyLocation::Subresource(textures[i].get()),
                                   RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8G8B8A8_UNORM,
                                                                              1, 1, 1, 1, uint64_t(i) * 4));
        }
        for (auto& barrier : barriers) barrier.layout = RenderTextureLayout::SHADER_READ;
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), textureCount);
        beginTarget(list, *target, *framebuffer, {0, 0, 0, 0});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        list.setGraphicsDescriptorSet(set.get(), 0);
        const uint32_t first = 0;
        list.setGraphicsPushConstants(0, &first);
        list.drawInstanced(3, 1, 0, 0);
    });
    const std::vector<uint8_t> pixels = context->readback(*target, RenderFormat::R8G8B8A8_UNORM, textureCount, 1);
    for (uint32_t i = 0; i < textureCount; i++) {
        uint32_t value;
        std::memcpy(&value, &pixels[i * 4], 4);
        ASSERT_EQ(value, colorOf(i)) << "texture " << i;
    }
}

TEST_F(VulkanRenderTest, TimestampsBracketTheWork) {
    auto queries = device().createQueryPool(2);
    auto target = colorTarget(device(), 64, 64);
    auto framebuffer = framebufferOf(target.get());
    context->run([&](RenderCommandList& list) {
        list.resetQueryPool(queries.get(), 0, 2);
        list.writeTimestamp(queries.get(), 0);
        beginTarget(list, *target, *framebuffer, {1, 1, 1, 1});
        list.setFramebuffer(nullptr);
        list.writeTimestamp(queries.get(), 1);
    });
    queries->queryResults();
    ASSERT_EQ(queries->getCount(), 2u);
    const uint64_t* results = queries->getResults();
    EXPECT_GT(results[0], 0u);
    EXPECT_GE(results[1], results[0]);
    // A second read of finished queries gives the same nanoseconds, not a double conversion.
    const uint64_t first = results[0];
    queries->queryResults();
    EXPECT_EQ(queries->getResults()[0], first);
}

} // namespace
} // namespace keel

namespace keel {
namespace {

TEST_F(VulkanRenderTest, RegionResolveWritesOnlyItsRectangle) {
    if (!(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 4)) GTEST_SKIP() << "no 4x multisampling";
    auto source = colorTarget(device(), 8, 8, 4);
    auto resolved = colorTarget(device(), 8, 8, 1);
    auto framebuffer = framebufferOf(source.get());
    context->run([&](RenderCommandList& list) {
        beginTarget(list, *source, *framebuffer, {0, 0, 1, 1});
        RenderTextureBarrier barriers[] = {{source.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                           {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        list.resolveTexture(resolved.get(), source.get());
        beginTarget(list, *source, *framebuffer, {1, 0, 0, 1});
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 1);
        const RenderRect rect{1, 1, 3, 3};
        list.resolveTextureRegion(resolved.get(), 4, 4, source.get(), &rect, RenderResolveMode::AVERAGE);
    });
    const std::vector<uint8_t> pixels = context->readback(*resolved, RenderFormat::R8G8B8A8_UNORM, 8, 8);
    auto red = [&](int x, int y) { return int(pixels[(y * 8 + x) * 4]); };
    EXPECT_EQ(red(4, 4), 255);
    EXPECT_EQ(red(5, 5), 255);
    EXPECT_EQ(red(3, 3), 0);
    EXPECT_EQ(red(6, 6), 0);
    EXPECT_EQ(int(pixels[(6 * 8 + 6) * 4 + 2]), 255);  // still the first resolve's blue
}

TEST_F(VulkanRenderTest, ImmutableSamplersAreBakedIntoTheLayout) {
    RenderSamplerDesc samplerDesc;
    samplerDesc.minFilter = samplerDesc.magFilter = RenderFilter::NEAREST;
    auto sampler = device().createSampler(samplerDesc);
    const RenderSampler* immutable[] = {sampler.get()};
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::SAMPLER, 1, 0, immutable},
                                            {RenderDescriptorRangeType::TEXTURE, 1, 1, nullptr}};
    const RenderDescriptorSetDesc setDesc{ranges, 2, false, 0};
    auto set = device().createDescriptorSet(setDesc);
    RenderTextureDesc textureDesc;
    textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    textureDesc.width = textureDesc.height = 1;
    textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
    auto texture = device().createTexture(textureDesc);
    set->setTexture(1, texture.get(), RenderTextureLayout::SHADER_READ);  // no sampler written

    auto layout = boundlessLayout(setDesc);
    auto pipeline = boundlessPipeline(*layout);
    auto target = colorTarget(device(), 1, 1);
    auto framebuffer = framebufferOf(target.get());
    const uint32_t texel = 0xFF336699u;
    auto upload = context->uploadBuffer(&texel, 4, RenderBufferFlag::NONE);
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{texture.get(), RenderTextureLayout::COPY_DEST};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                               RenderTextureCopyLocation::PlacedFootprint(upload.get(), textureDesc.format, 1, 1, 1, 1));
        barrier.layout = RenderTextureLayout::SHADER_READ;
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        beginTarget(list, *target, *framebuffer, {0, 0, 0, 0});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        list.setGraphicsDescriptorSet(set.get(), 0);
        const uint32_t first = 0;
        list.setGraphicsPushConstants(0, &first);
        list.drawInstanced(3, 1, 0, 0);
    });
    const std::vector<uint8_t> pixels = context->readback(*target, RenderFormat::R8G8B8A8_UNORM, 1, 1);
    uint32_t value;
    std::memcpy(&value, pixels.data(), 4);
    EXPECT_EQ(value, texel);
}

} // namespace
} // namespace keel
