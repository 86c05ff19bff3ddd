// Recording into one primary command buffer, with render passes opened lazily around draws and
// clears, and coarse barriers turned into pipeline barriers with tracked texture layouts.
#include <cstring>

#include "keel/render_format.hpp"
#include "vulkan_backend.hpp"

namespace keel {

namespace {

VkPipelineStageFlags graphicsStages(const VulkanDevice* device) {
    VkPipelineStageFlags stages = VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT |
                                  VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                                  VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    if (device->capabilities.geometryShader) stages |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
    return stages;
}

VkPipelineStageFlags computeStages(const VulkanDevice* device) {
    VkPipelineStageFlags stages = VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
    if (device->capabilities.raytracing) {
        stages |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
    }
    return stages;
}

// Stages a resource's earlier work ran in, from the stages of its last barrier.
VkPipelineStageFlags sourceStagesOf(const VulkanDevice* device, uint32_t stages) {
    VkPipelineStageFlags flags = 0;
    if (stages & RenderBarrierStage::GRAPHICS) flags |= graphicsStages(device);
    if (stages & RenderBarrierStage::COMPUTE) flags |= computeStages(device);
    if (stages & RenderBarrierStage::COPY) flags |= VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    return flags;
}

VkImageAspectFlags aspectsOf(const VulkanTexture* texture) {
    if (!(texture->desc.flags & RenderTextureFlag::DEPTH_TARGET)) return VK_IMAGE_ASPECT_COLOR_BIT;
    if (texture->desc.format == RenderFormat::D32_FLOAT_S8_UINT) return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    return VK_IMAGE_ASPECT_DEPTH_BIT;
}

VkImageLayout currentLayout(const VulkanTexture* texture) { return vkImageLayoutOf(texture->textureLayout); }

uint32_t roundUp4(uint32_t value) { return (value + 3) & ~3u; }

} // namespace

VulkanCommandList::VulkanCommandList(VulkanDevice* device, RenderCommandListType type) : device(device), type(type) {
    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = device->familyOf(type);
    VkResult result = vkCreateCommandPool(device->device, &poolInfo, nullptr, &commandPool);
    if (result != VK_SUCCESS) {
        commandPool = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateCommandPool", result);
        return;
    }
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = commandPool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    result = vkAllocateCommandBuffers(device->device, &info, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkAllocateCommandBuffers", result);
    }
}

VulkanCommandList::~VulkanCommandList() {
    if (vk != VK_NULL_HANDLE) {
        vkFreeCommandBuffers(device->device, commandPool, 1, &vk);
    }
    if (commandPool != VK_NULL_HANDLE) {
        vkDestroyCommandPool(device->device, commandPool, nullptr);
    }
}

void VulkanCommandList::begin() {
    vkResetCommandBuffer(vk, 0);
    VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VkResult result = vkBeginCommandBuffer(vk, &info);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkBeginCommandBuffer", result);
    }
}

void VulkanCommandList::end() {
    endActiveRenderPass();
    VkResult result = vkEndCommandBuffer(vk);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkEndCommandBuffer", result);
        return;
    }
    targetFramebuffer = nullptr;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeRaytracingPipelineLayout = nullptr;
}

void VulkanCommandList::checkActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE || targetFramebuffer == nullptr) {
        return;
    }
    VkRenderPassBeginInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    info.renderPass = targetFramebuffer->renderPass;
    info.framebuffer = targetFramebuffer->vk;
    info.renderArea = {{0, 0}, {targetFramebuffer->width, targetFramebuffer->height}};
    vkCmdBeginRenderPass(vk, &info, VK_SUBPASS_CONTENTS_INLINE);
    activeRenderPass = targetFramebuffer->renderPass;
}

void VulkanCommandList::endActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        vkCmdEndRenderPass(vk);
        activeRenderPass = VK_NULL_HANDLE;
    }
}

void VulkanCommandList::barriers(uint32_t stages, const RenderBufferBarrier* bufferBarriers, uint32_t bufferCount,
                                 const RenderTextureBarrier* textureBarriers, uint32_t textureCount) {
    if (bufferCount == 0 && textureCount == 0) {
        return;
    }
    endActiveRenderPass();
    VkPipelineStageFlags sourceStages = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    std::vector<VkBufferMemoryBarrier>& bufferList = scratch<VkBufferMemoryBarrier>();
    std::vector<VkImageMemoryBarrier>& imageList = scratch<VkImageMemoryBarrier>();
    constexpr VkAccessFlags access = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    for (uint32_t i = 0; i < bufferCount; i++) {
        auto* buffer = static_cast<VulkanBuffer*>(bufferBarriers[i].buffer);
        if (buffer == nullptr) continue;
        VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
        barrier.srcAccessMask = access;
        barrier.dstAccessMask = access;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = buffer->vk;
        barrier.offset = 0;
        barrier.size = buffer->desc.size;
        bufferList.push_back(barrier);
        sourceStages |= sourceStagesOf(device, buffer->barrierStages);
        buffer->barrierStages = stages;
    }
    for (uint32_t i = 0; i < textureCount; i++) {
        auto* texture = static_cast<VulkanTexture*>(textureBarriers[i].texture);
        if (texture == nullptr) continue;
        VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcAccessMask = access;
        barrier.dstAccessMask = access;
        barrier.oldLayout = currentLayout(texture);
        barrier.newLayout = vkImageLayoutOf(textureBarriers[i].layout);
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = texture->vk;
        barrier.subresourceRange = {aspectsOf(texture), 0, texture->desc.mipLevels, 0, texture->desc.arraySize};
        imageList.push_back(barrier);
        sourceStages |= sourceStagesOf(device, texture->barrierStages);
        texture->textureLayout = textureBarriers[i].layout;
        texture->barrierStages = stages;
    }
    VkPipelineStageFlags destinationStages = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    if (stages & RenderBarrierStage::GRAPHICS) destinationStages |= graphicsStages(device);
    if (stages & RenderBarrierStage::COMPUTE) destinationStages |= computeStages(device);
    if (stages & RenderBarrierStage::COPY) destinationStages |= VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    if (bufferList.empty() && imageList.empty()) {
        return;
    }
    vkCmdPipelineBarrier(vk, sourceStages, destinationStages, 0, 0, nullptr, uint32_t(bufferList.size()),
                         bufferList.data(), uint32_t(imageList.size()), imageList.data());
}

void VulkanCommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) { vkCmdDispatch(vk, x, y, z); }

void VulkanCommandList::drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex,
                                      uint32_t firstInstance) {
    checkActiveRenderPass();
    vkCmdDraw(vk, vertexCount, instanceCount, firstVertex, firstInstance);
}

void VulkanCommandList::drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                                             int32_t vertexOffset, uint32_t firstInstance) {
    checkActiveRenderPass();
    vkCmdDrawIndexed(vk, indexCount, instanceCount, firstIndex, vertexOffset, firstInstance);
}

void VulkanCommandList::setPipeline(const RenderPipeline* pipeline) {
    const auto* vulkanPipeline = static_cast<const VulkanPipeline*>(pipeline);
    switch (vulkanPipeline->type) {
    case VulkanPipeline::Type::Compute: vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_COMPUTE, vulkanPipeline->vk); break;
    case VulkanPipeline::Type::Graphics: vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_GRAPHICS, vulkanPipeline->vk); break;
    case VulkanPipeline::Type::Raytracing:
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, vulkanPipeline->vk);
        break;
    default: break;
    }
}

void VulkanCommandList::pushConstants(const VulkanPipelineLayout* layout, VkShaderStageFlags kindStages,
                                      uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    // A range the layout does not have would read past its list.
    if (layout == nullptr || rangeIndex >= layout->pushConstantRanges.size()) {
        std::fprintf(stderr, "Push-constant range %u is not in the bound layout.\n", rangeIndex);
        return;
    }
    const VkPushConstantRange& range = layout->pushConstantRanges[rangeIndex];
    vkCmdPushConstants(vk, layout->vk, range.stageFlags & kindStages, range.offset + offset,
                       size != 0 ? size : range.size, data);
}

void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout* layout) {
    activeComputePipelineLayout = static_cast<const VulkanPipelineLayout*>(layout);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(activeComputePipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, rangeIndex, data, offset, size);
}

void VulkanCommandList::bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout* layout,
                                          RenderDescriptorSet* set, uint32_t setIndex) {
    if (layout == nullptr || set == nullptr) {
        return;
    }
    VkDescriptorSet handle = static_cast<VulkanDescriptorSet*>(set)->vk;
    vkCmdBindDescriptorSets(vk, bindPoint, layout->vk, setIndex, 1, &handle, 0, nullptr);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet* set, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_COMPUTE, activeComputePipelineLayout, set, setIndex);
}

void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* layout) {
    activeGraphicsPipelineLayout = static_cast<const VulkanPipelineLayout*>(layout);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(activeGraphicsPipelineLayout,
                  VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT |
                      VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT | VK_SHADER_STAGE_GEOMETRY_BIT |
                      VK_SHADER_STAGE_FRAGMENT_BIT,
                  rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet* set, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_GRAPHICS, activeGraphicsPipelineLayout, set, setIndex);
}

void VulkanCommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* layout) {
    activeRaytracingPipelineLayout = static_cast<const VulkanPipelineLayout*>(layout);
}

void VulkanCommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                   uint32_t size) {
    pushConstants(activeRaytracingPipelineLayout,
                  VK_SHADER_STAGE_RAYGEN_BIT_KHR | VK_SHADER_STAGE_ANY_HIT_BIT_KHR |
                      VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR | VK_SHADER_STAGE_MISS_BIT_KHR |
                      VK_SHADER_STAGE_INTERSECTION_BIT_KHR | VK_SHADER_STAGE_CALLABLE_BIT_KHR,
                  rangeIndex, data, offset, size);
}

void VulkanCommandList::setRaytracingDescriptorSet(RenderDescriptorSet* set, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, activeRaytracingPipelineLayout, set, setIndex);
}

void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView* view) {
    if (view == nullptr) {
        return;
    }
    const auto* buffer = static_cast<const VulkanBuffer*>(view->buffer.ref);
    vkCmdBindIndexBuffer(vk, buffer != nullptr ? buffer->vk : VK_NULL_HANDLE, view->buffer.offset,
                         vkIndexTypeOf(view->format));
}

void VulkanCommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                         const RenderInputSlot*) {
    if (views == nullptr || viewCount == 0) {
        return;
    }
    // Draw loops bind a few buffers per call: small batches stay on the stack.
    constexpr uint32_t stackCount = 16;
    VkBuffer stackBuffers[stackCount];
    VkDeviceSize stackOffsets[stackCount];
    VkBuffer* buffers = stackBuffers;
    VkDeviceSize* offsets = stackOffsets;
    if (viewCount > stackCount) {
        std::vector<VkBuffer>& bufferList = scratch<VkBuffer>();
        std::vector<VkDeviceSize>& offsetList = scratch<VkDeviceSize>();
        bufferList.resize(viewCount);
        offsetList.resize(viewCount);
        buffers = bufferList.data();
        offsets = offsetList.data();
    }
    for (uint32_t i = 0; i < viewCount; i++) {
        const auto* buffer = static_cast<const VulkanBuffer*>(views[i].buffer.ref);
        if (buffer != nullptr) {
            buffers[i] = buffer->vk;
        } else if (!device->nullDescriptorSupported && device->nullBuffer != nullptr) {
            buffers[i] = static_cast<const VulkanBuffer*>(device->nullBuffer.get())->vk;
        } else {
            buffers[i] = VK_NULL_HANDLE;
        }
        offsets[i] = buffer != nullptr ? views[i].buffer.offset : 0;
    }
    vkCmdBindVertexBuffers(vk, startSlot, viewCount, buffers, offsets);
}

void VulkanCommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
    static_assert(sizeof(RenderViewport) == sizeof(VkViewport));
    if (count < 2) {
        vkCmdSetViewport(vk, 0, 1, reinterpret_cast<const VkViewport*>(viewports));
        return;
    }
    std::vector<VkViewport>& list = scratch<VkViewport>();
    list.resize(count);
    std::memcpy(list.data(), viewports, sizeof(VkViewport) * count);
    vkCmdSetViewport(vk, 0, count, list.data());
}

void VulkanCommandList::setScissors(const RenderRect* rects, uint32_t count) {
    auto toRect = [](const RenderRect& r) {
        return VkRect2D{{r.left, r.top}, {uint32_t(r.right - r.left), uint32_t(r.bottom - r.top)}};
    };
    if (count < 2) {
        const VkRect2D rect = toRect(rects[0]);
        vkCmdSetScissor(vk, 0, 1, &rect);
        return;
    }
    std::vector<VkRect2D>& list = scratch<VkRect2D>();
    for (uint32_t i = 0; i < count; i++) {
        list.push_back(toRect(rects[i]));
    }
    vkCmdSetScissor(vk, 0, count, list.data());
}

void VulkanCommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
    endActiveRenderPass();
    targetFramebuffer = static_cast<const VulkanFramebuffer*>(framebuffer);
}

void VulkanCommandList::setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) {
    vkCmdSetDepthBias(vk, depthBias, depthBiasClamp, slopeScaledDepthBias);
}

namespace {
std::vector<VkClearRect>& clearRectsOf(const VulkanFramebuffer* framebuffer, const RenderRect* rects, uint32_t count) {
    std::vector<VkClearRect>& list = scratch<VkClearRect, 2>();
    if (count == 0) {
        const uint32_t width = framebuffer != nullptr ? framebuffer->width : 0;
        const uint32_t height = framebuffer != nullptr ? framebuffer->height : 0;
        list.push_back({{{0, 0}, {width, height}}, 0, 1});
        return list;
    }
    for (uint32_t i = 0; i < count; i++) {
        const RenderRect& r = rects[i];
        list.push_back({{{r.left, r.top}, {uint32_t(r.right - r.left), uint32_t(r.bottom - r.top)}}, 0, 1});
    }
    return list;
}
} // namespace

void VulkanCommandList::clearColor(uint32_t attachmentIndex, RenderColor color, const RenderRect* rects,
                                   uint32_t rectCount) {
    checkActiveRenderPass();
    std::vector<VkClearRect>& clearRects = clearRectsOf(targetFramebuffer, rects, rectCount);
    VkClearAttachment attachment{};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = attachmentIndex;
    attachment.clearValue.color = {{color.r, color.g, color.b, color.a}};
    vkCmdClearAttachments(vk, 1, &attachment, uint32_t(clearRects.size()), clearRects.data());
}

void VulkanCommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                   const RenderRect* rects, uint32_t rectCount) {
    checkActiveRenderPass();
    std::vector<VkClearRect>& clearRects = clearRectsOf(targetFramebuffer, rects, rectCount);
    VkClearAttachment attachment{};
    if (clearDepth) attachment.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if (clearStencil) attachment.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
    attachment.clearValue.depthStencil = {depthValue, stencilValue};
    vkCmdClearAttachments(vk, 1, &attachment, uint32_t(clearRects.size()), clearRects.data());
}

void VulkanCommandList::copyBufferRegion(RenderBufferReference dst, RenderBufferReference src, uint64_t size) {
    endActiveRenderPass();
    VkBufferCopy region{src.offset, dst.offset, size};
    vkCmdCopyBuffer(vk, static_cast<const VulkanBuffer*>(src.ref)->vk, static_cast<const VulkanBuffer*>(dst.ref)->vk, 1,
                    &region);
}

void VulkanCommandList::copyTextureRegion(const RenderTextureCopyLocation& dst, const RenderTextureCopyLocation& src,
                                          uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) {
    endActiveRenderPass();
    const auto* dstTexture = static_cast<const VulkanTexture*>(dst.texture);
    if (dst.type == RenderTextureCopyType::SUBRESOURCE && src.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        const auto* srcBuffer = static_cast<const VulkanBuffer*>(src.buffer);
        const bool blocks = RenderFormatIsBlockCompressed(dstTexture->desc.format);
        VkBufferImageCopy region{};
        region.bufferOffset = src.placedFootprint.offset;
        region.bufferRowLength = blocks ? roundUp4(src.placedFootprint.rowWidth) : src.placedFootprint.rowWidth;
        region.bufferImageHeight = blocks ? roundUp4(src.placedFootprint.height) : src.placedFootprint.height;
        region.imageSubresource = {aspectsOf(dstTexture), dst.subresource.mipLevel, dst.subresource.arrayIndex, 1};
        region.imageOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
        region.imageExtent = {src.placedFootprint.width, src.placedFootprint.height, src.placedFootprint.depth};
        vkCmdCopyBufferToImage(vk, srcBuffer->vk, dstTexture->vk, currentLayout(dstTexture), 1, &region);
        return;
    }
    const auto* srcTexture = static_cast<const VulkanTexture*>(src.texture);
    VkImageCopy region{};
    region.srcSubresource = {aspectsOf(srcTexture), src.subresource.mipLevel, src.subresource.arrayIndex, 1};
    region.srcOffset = srcBox != nullptr ? VkOffset3D{srcBox->left, srcBox->top, srcBox->front} : VkOffset3D{0, 0, 0};
    region.dstSubresource = {aspectsOf(dstTexture), dst.subresource.mipLevel, dst.subresource.arrayIndex, 1};
    region.dstOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
    region.extent = srcBox != nullptr ? VkExtent3D{uint32_t(srcBox->right - srcBox->left),
                                                   uint32_t(srcBox->bottom - srcBox->top),
                                                   uint32_t(srcBox->back - srcBox->front)}
                                      : VkExtent3D{srcTexture->desc.width, srcTexture->desc.height, srcTexture->desc.depth};
    vkCmdCopyImage(vk, srcTexture->vk, currentLayout(srcTexture), dstTexture->vk, currentLayout(dstTexture), 1, &region);
}

void VulkanCommandList::copyTextureToBuffer(const RenderTextureCopyLocation& dst, const RenderTextureCopyLocation& src,
                                            const RenderBox* srcBox) {
    endActiveRenderPass();
    const auto* srcTexture = static_cast<const VulkanTexture*>(src.texture);
    const auto* dstBuffer = static_cast<const VulkanBuffer*>(dst.buffer);
    if (srcTexture == nullptr || dstBuffer == nullptr) {
        return;
    }
    const bool blocks = RenderFormatIsBlockCompressed(srcTexture->desc.format);
    VkBufferImageCopy region{};
    region.bufferOffset = dst.placedFootprint.offset;
    region.bufferRowLength = blocks ? roundUp4(dst.placedFootprint.rowWidth) : dst.placedFootprint.rowWidth;
    region.bufferImageHeight = blocks ? roundUp4(dst.placedFootprint.height) : dst.placedFootprint.height;
    region.imageSubresource = {aspectsOf(srcTexture), src.subresource.mipLevel, src.subresource.arrayIndex, 1};
    if (srcBox != nullptr) {
        region.imageOffset = {srcBox->left, srcBox->top, srcBox->front};
        region.imageExtent = {uint32_t(srcBox->right - srcBox->left), uint32_t(srcBox->bottom - srcBox->top),
                              uint32_t(srcBox->back - srcBox->front)};
    } else {
        region.imageExtent = {dst.placedFootprint.width, dst.placedFootprint.height, dst.placedFootprint.depth};
    }
    vkCmdCopyImageToBuffer(vk, srcTexture->vk, currentLayout(srcTexture), dstBuffer->vk, 1, &region);
}

void VulkanCommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanBuffer*>(dstBuffer);
    VkBufferCopy region{0, 0, dst->desc.size};
    vkCmdCopyBuffer(vk, static_cast<const VulkanBuffer*>(srcBuffer)->vk, dst->vk, 1, &region);
}

void VulkanCommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    endActiveRenderPass();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    std::vector<VkImageCopy>& regions = scratch<VkImageCopy>();
    for (uint32_t level = 0; level < dst->desc.mipLevels; level++) {
        VkImageCopy region{};
        region.srcSubresource = {aspectsOf(src), level, 0, 1};
        region.dstSubresource = {aspectsOf(dst), level, 0, 1};
        // Deeper levels are smaller: copying the base extent there would run past the image.
        region.extent = {std::max(dst->desc.width >> level, 1u), std::max(dst->desc.height >> level, 1u),
                         std::max(dst->desc.depth >> level, 1u)};
        regions.push_back(region);
    }
    vkCmdCopyImage(vk, src->vk, currentLayout(src), dst->vk, currentLayout(dst), uint32_t(regions.size()), regions.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr, RenderResolveMode::AVERAGE);
}

void VulkanCommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture* srcTexture, const RenderRect* srcRect,
                                             RenderResolveMode) {
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    std::vector<VkImageResolve>& regions = scratch<VkImageResolve>();
    for (uint32_t level = 0; level < dst->desc.mipLevels; level++) {
        VkImageResolve region{};
        region.srcSubresource = {aspectsOf(src), level, 0, 1};
        region.srcOffset = srcRect != nullptr ? VkOffset3D{srcRect->left, srcRect->top, 0} : VkOffset3D{0, 0, 0};
        region.dstSubresource = {aspectsOf(dst), level, 0, 1};
        region.dstOffset = {int32_t(dstX), int32_t(dstY), 0};
        region.extent = srcRect != nullptr
                            ? VkExtent3D{uint32_t(srcRect->right - srcRect->left), uint32_t(srcRect->bottom - srcRect->top),
                                         dst->desc.depth}
                            : VkExtent3D{std::max(dst->desc.width >> level, 1u), std::max(dst->desc.height >> level, 1u),
                                         dst->desc.depth};
        regions.push_back(region);
    }
    vkCmdResolveImage(vk, src->vk, currentLayout(src), dst->vk, currentLayout(dst), uint32_t(regions.size()),
                      regions.data());
}

void VulkanCommandList::resetQueryPool(const RenderQueryPool* queryPool, uint32_t first, uint32_t count) {
    vkCmdResetQueryPool(vk, static_cast<const VulkanQueryPool*>(queryPool)->vk, first, count);
}

void VulkanCommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
    vkCmdWriteTimestamp(vk, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, static_cast<const VulkanQueryPool*>(queryPool)->vk,
                        queryIndex);
}

} // namespace keel
