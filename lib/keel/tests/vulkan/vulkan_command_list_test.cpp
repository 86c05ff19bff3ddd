// Render-pass bookkeeping, depth, scissors, push-constant offsets, indexed draws and
// framebuffer attachments of the Vulkan command list.
#include <gtest/gtest.h>

#include <cstring>

#include "depth_quad_vert.h"
#include "solid_frag.h"
#include "vulkan/vulkan_backend.hpp"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

class VulkanCommandListTest : public test::VulkanTest {
protected:
    std::unique_ptr<RenderTexture> texture(RenderFormat format, uint32_t flags, uint32_t width = 8, uint32_t height = 8) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.flags = flags;
        return device().createTexture(desc);
    }

    // Solid quads, depth-tested unless asked otherwise: push constants carry the depth (vertex)
    // and colour (pixel).
    void makePipeline(bool withColor, bool withDepth = true) {
        const RenderPushConstantRange range{0, 0, 0, 32, RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL};
        RenderPipelineLayoutDesc layoutDesc;
        layoutDesc.pushConstantRanges = &range;
        layoutDesc.pushConstantRangesCount = 1;
        layout = device().createPipelineLayout(layoutDesc);
        vertex = context->shader(depth_quad_vert_spv, sizeof(depth_quad_vert_spv));
        pixel = context->shader(solid_frag_spv, sizeof(solid_frag_spv));
        RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.vertexShader = vertex.get();
        desc.pixelShader = withColor ? pixel.get() : nullptr;
        if (withColor) {
            desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
            desc.renderTargetCount = 1;
        }
        if (withDepth) {
            desc.depthTargetFormat = RenderFormat::D32_FLOAT;
            desc.depthEnabled = true;
            desc.depthWriteEnabled = true;
            desc.depthFunction = RenderComparisonFunction::LESS;
        }
        pipeline = device().createGraphicsPipeline(desc);
    }

    void quad(RenderCommandList& list, float depth, RenderColor color) {
        list.setGraphicsPushConstants(0, &depth, 0, 4);
        list.setGraphicsPushConstants(0, &color, 16, 16);
        list.drawInstanced(3, 1, 0, 0);
    }

    static VkRenderPass openPass(RenderCommandList& list) { return static_cast<VulkanCommandList&>(list).activeRenderPass; }

    std::unique_ptr<RenderPipelineLayout> layout;
    std::unique_ptr<RenderShader> vertex, pixel;
    std::unique_ptr<RenderPipeline> pipeline;
};

TEST_F(VulkanCommandListTest, DepthTestScissorAndPushConstantOffsets) {
    auto color = texture(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto depth = texture(RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    const RenderTexture* colors[] = {color.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    fbDesc.depthAttachment = depth.get();
    auto framebuffer = device().createFramebuffer(fbDesc);
    makePipeline(true);

    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barriers[] = {{color.get(), RenderTextureLayout::COLOR_WRITE},
                                           {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list.setFramebuffer(framebuffer.get());
        const RenderViewport viewport{0, 0, 8, 8, 0, 1};
        list.setViewports(&viewport, 1);
        const RenderRect full{0, 0, 8, 8};
        list.setScissors(&full, 1);
        list.clearColor(0, {0, 0, 0, 1});
        list.clearDepth(true, false, 1.0f, 0);
        // Clearing a sub-rectangle touches only it.
        const RenderRect corner{6, 6, 8, 8};
        list.clearColor(0, {1, 1, 1, 1}, &corner, 1);
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        quad(list, 0.5f, {1, 0, 0, 1});
        quad(list, 0.7f, {0, 1, 0, 1});  // behind: rejected
        const RenderRect left{0, 0, 4, 8};
        list.setScissors(&left, 1);
        quad(list, 0.3f, {0, 0, 1, 1});  // in front, left half only
    });
    const std::vector<uint8_t> pixels = context->readback(*color, RenderFormat::R8G8B8A8_UNORM, 8, 8);
    auto at = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, &pixels[(y * 8 + x) * 4], 4);
        return v;
    };
    EXPECT_EQ(at(1, 1), 0xFFFF0000u);  // blue
    EXPECT_EQ(at(6, 1), 0xFF0000FFu);  // red
    EXPECT_EQ(at(6, 6), 0xFF0000FFu);  // the cleared corner was drawn over by red
    const std::vector<uint8_t> depths = context->readback(*depth, RenderFormat::D32_FLOAT, 8, 8);
    float leftDepth, rightDepth;
    std::memcpy(&leftDepth, &depths[(1 * 8 + 1) * 4], 4);
    std::memcpy(&rightDepth, &depths[(1 * 8 + 6) * 4], 4);
    EXPECT_FLOAT_EQ(leftDepth, 0.3f);
    EXPECT_FLOAT_EQ(rightDepth, 0.5f);
}

TEST_F(VulkanCommandListTest, DepthOnlyPassTakesItsSizeFromTheDepthTexture) {
    auto depth = texture(RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET, 6, 5);
    RenderFramebufferDesc fbDesc;
    fbDesc.depthAttachment = depth.get();
    auto framebuffer = device().createFramebuffer(fbDesc);
    EXPECT_EQ(framebuffer->getWidth(), 6u);
    EXPECT_EQ(framebuffer->getHeight(), 5u);
    // A D32_FLOAT attachment uses the texture's own view.
    EXPECT_EQ(static_cast<VulkanFramebuffer*>(framebuffer.get())->depthView, nullptr);
    makePipeline(false);  // no colour targets: one viewport and scissor
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{depth.get(), RenderTextureLayout::DEPTH_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.setFramebuffer(framebuffer.get());
        const RenderViewport viewport{0, 0, 6, 5, 0, 1};
        list.setViewports(&viewport, 1);
        const RenderRect scissor{0, 0, 6, 5};
        list.setScissors(&scissor, 1);
        list.clearDepth(true, false, 1.0f, 0);
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        quad(list, 0.25f, {});
    });
    const std::vector<uint8_t> depths = context->readback(*depth, RenderFormat::D32_FLOAT, 6, 5);
    float value;
    std::memcpy(&value, &depths[(4 * 6 + 5) * 4], 4);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(VulkanCommandListTest, DepthStencilAttachmentsGetAViewOfBothAspects) {
    auto depthStencil = texture(RenderFormat::D32_FLOAT_S8_UINT, RenderTextureFlag::DEPTH_TARGET);
    RenderFramebufferDesc fbDesc;
    fbDesc.depthAttachment = depthStencil.get();
    auto framebuffer = device().createFramebuffer(fbDesc);
    EXPECT_NE(static_cast<VulkanFramebuffer*>(framebuffer.get())->depthView, nullptr);
    EXPECT_NE(static_cast<VulkanFramebuffer*>(framebuffer.get())->vk, VkFramebuffer(VK_NULL_HANDLE));
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{depthStencil.get(), RenderTextureLayout::DEPTH_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.setFramebuffer(framebuffer.get());
        list.clearDepth(true, true, 0.5f, 3);
    });
    // Read-only depth keeps the read-only layout with either load-store choice.
    fbDesc.depthAttachmentReadOnly = true;
    auto readOnly = device().createFramebuffer(fbDesc);
    EXPECT_NE(static_cast<VulkanFramebuffer*>(readOnly.get())->vk, VkFramebuffer(VK_NULL_HANDLE));
}

TEST_F(VulkanCommandListTest, RenderPassesOpenLazilyAndCloseAtTheRightCalls) {
    auto color = texture(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto other = texture(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE);
    const RenderTexture* colors[] = {color.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    auto framebuffer = device().createFramebuffer(fbDesc);
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barriers[] = {{color.get(), RenderTextureLayout::COLOR_WRITE},
                                           {other.get(), RenderTextureLayout::GENERAL}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list.setFramebuffer(framebuffer.get());
        EXPECT_EQ(openPass(list), VkRenderPass(VK_NULL_HANDLE));  // nothing drawn yet
        list.clearColor(0, {1, 0, 0, 1});
        EXPECT_NE(openPass(list), VkRenderPass(VK_NULL_HANDLE));
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, nullptr, 0);
        EXPECT_NE(openPass(list), VkRenderPass(VK_NULL_HANDLE));  // an empty barrier keeps it open
        list.setFramebuffer(framebuffer.get());
        EXPECT_EQ(openPass(list), VkRenderPass(VK_NULL_HANDLE));  // rebinding closes it
        list.clearColor(0, {0, 1, 0, 1});
        EXPECT_NE(openPass(list), VkRenderPass(VK_NULL_HANDLE));
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barriers[1], 1);
        EXPECT_EQ(openPass(list), VkRenderPass(VK_NULL_HANDLE));  // a real barrier closes it
    });
    const std::vector<uint8_t> pixels = context->readback(*color, RenderFormat::R8G8B8A8_UNORM, 8, 8);
    EXPECT_EQ(pixels[1], 255);  // the second clear (green) won
    EXPECT_EQ(pixels[0], 0);
    // The first barrier of a new texture starts from the undefined layout and top of pipe;
    // the texture remembers its new layout and stages.
    auto* tracked = static_cast<VulkanTexture*>(other.get());
    EXPECT_EQ(tracked->textureLayout, RenderTextureLayout::GENERAL);
    EXPECT_EQ(tracked->barrierStages, uint32_t(RenderBarrierStage::GRAPHICS));
}

TEST_F(VulkanCommandListTest, IndexedDrawsAndFenceReuse) {
    auto color = texture(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET, 4, 4);
    const RenderTexture* colors[] = {color.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    auto framebuffer = device().createFramebuffer(fbDesc);
    makePipeline(true, false);  // colour only
    const uint16_t indices[] = {0, 1, 2};
    auto indexBuffer = context->uploadBuffer(indices, sizeof(indices), RenderBufferFlag::INDEX);

    // The same list and fence are used for three submissions in a row.
    for (int round = 0; round < 3; round++) {
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{color.get(), RenderTextureLayout::COLOR_WRITE};
            list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
            list.setFramebuffer(framebuffer.get());
            const RenderViewport viewport{0, 0, 4, 4, 0, 1};
            list.setViewports(&viewport, 1);
            const RenderRect scissor{0, 0, 4, 4};
            list.setScissors(&scissor, 1);
            list.setPipeline(pipeline.get());
            list.setGraphicsPipelineLayout(layout.get());
            list.setIndexBuffer(nullptr);  // binds nothing
            const RenderIndexBufferView view{RenderBufferReference(indexBuffer.get()), sizeof(indices), RenderFormat::R16_UINT};
            list.setIndexBuffer(&view);
            const float depth = 0.0f;
            const RenderColor colorValue{0, 0, float(round + 1) / 4.0f, 1};
            list.setGraphicsPushConstants(0, &depth, 0, 4);
            list.setGraphicsPushConstants(0, &colorValue, 16, 16);
            list.drawIndexedInstanced(3, 1, 0, 0, 0);
        });
    }
    const std::vector<uint8_t> pixels = context->readback(*color, RenderFormat::R8G8B8A8_UNORM, 4, 4);
    EXPECT_NEAR(pixels[2], 191, 1);
}

} // namespace
} // namespace keel
