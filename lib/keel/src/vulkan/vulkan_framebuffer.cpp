// Framebuffers with a render pass of their own, and timestamp query pools.
#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice* device, const RenderFramebufferDesc& desc)
    : device(device), depthAttachmentReadOnly(desc.depthAttachmentReadOnly) {
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
    std::vector<VkImageView> views;
    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        const VulkanTexture* texture;
        VkImageView view;
        VkFormat format;
        const auto* attachmentView = (desc.colorAttachmentViews != nullptr)
                                         ? static_cast<const VulkanTextureView*>(desc.colorAttachmentViews[i])
                                         : nullptr;
        if (attachmentView != nullptr) {
            texture = attachmentView->texture;
            view = attachmentView->vk;
            format = vkFormatOf(attachmentView->desc.format);
        } else {
            texture = static_cast<const VulkanTexture*>(desc.colorAttachments[i]);
            view = texture->imageView;
            format = texture->imageFormat;
        }
        colorAttachments.push_back(texture);
        if (i == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        attachments.push_back(keptAttachment(format, VkSampleCountFlagBits(texture->desc.multisampling.sampleCount),
                                             VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false));
        colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        views.push_back(view);
    }

    VkAttachmentReference depthReference{};
    const bool hasDepth = desc.depthAttachmentView != nullptr || desc.depthAttachment != nullptr;
    if (hasDepth) {
        const VulkanTexture* texture;
        VkImageView view;
        RenderTextureViewDesc viewDesc;
        if (desc.depthAttachmentView != nullptr) {
            const auto* attachmentView = static_cast<const VulkanTextureView*>(desc.depthAttachmentView);
            texture = attachmentView->texture;
            view = attachmentView->vk;
            viewDesc = attachmentView->desc;
        } else {
            texture = static_cast<const VulkanTexture*>(desc.depthAttachment);
            view = texture->imageView;
            viewDesc.format = texture->desc.format;
            const uint32_t dimension = uint32_t(texture->desc.dimension);
            viewDesc.dimension = RenderTextureViewDimension(dimension >= 1 && dimension <= 3 ? dimension : 0);
            viewDesc.mipLevels = texture->desc.mipLevels;
            viewDesc.arraySize = texture->desc.arraySize;
            // The default view of a depth-stencil texture sees depth only (the form shaders
            // sample); an attachment must see the stencil too, or stencil clears and tests fail.
            if (viewDesc.format == RenderFormat::D32_FLOAT_S8_UINT) {
                depthView = std::make_unique<VulkanTextureView>(const_cast<VulkanTexture*>(texture), viewDesc,
                                                                VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
                view = depthView->vk;
            }
        }
        depthAttachment = texture;
        if (desc.colorAttachmentsCount == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        const VkImageLayout layout = desc.depthAttachmentReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                                  : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        VkAttachmentDescription attachment = keptAttachment(
            vkFormatOf(viewDesc.format), VkSampleCountFlagBits(texture->desc.multisampling.sampleCount), layout, true);
        if (desc.depthAttachmentReadOnly && device->loadStoreOpNoneSupported) {
            attachment.loadOp = VK_ATTACHMENT_LOAD_OP_NONE_EXT;
            attachment.storeOp = VK_ATTACHMENT_STORE_OP_NONE_EXT;
            attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_NONE_EXT;
            attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_NONE_EXT;
        }
        attachments.push_back(attachment);
        depthReference = {desc.colorAttachmentsCount, layout};
        views.push_back(view);
    }

    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colorReferences.size());
    subpass.pColorAttachments = colorReferences.data();
    subpass.pDepthStencilAttachment = hasDepth ? &depthReference : nullptr;
    VkRenderPassCreateInfo passInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    passInfo.attachmentCount = uint32_t(attachments.size());
    passInfo.pAttachments = attachments.data();
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    VkResult result = vkCreateRenderPass(device->device, &passInfo, nullptr, &renderPass);
    if (result != VK_SUCCESS) {
        renderPass = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateRenderPass", result);
        return;
    }

    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = renderPass;
    info.attachmentCount = uint32_t(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    result = vkCreateFramebuffer(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateFramebuffer", result);
    }
}

VulkanFramebuffer::~VulkanFramebuffer() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyFramebuffer(device->device, vk, nullptr);
    }
    if (renderPass != VK_NULL_HANDLE) {
        vkDestroyRenderPass(device->device, renderPass, nullptr);
    }
    depthView.reset();
}

VulkanQueryPool::VulkanQueryPool(VulkanDevice* device, uint32_t queryCount) : device(device) {
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = queryCount;
    VkResult result = vkCreateQueryPool(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateQueryPool", result);
        return;
    }
    results.resize(queryCount, 0);
}

VulkanQueryPool::~VulkanQueryPool() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyQueryPool(device->device, vk, nullptr);
    }
}

void VulkanQueryPool::queryResults() {
    if (results.empty()) {
        return;
    }
    // Values and availability in pairs: a query that has not finished keeps its last value
    // instead of being converted a second time.
    std::vector<uint64_t>& raw = scratch<uint64_t>();
    raw.resize(results.size() * 2);
    VkResult result = vkGetQueryPoolResults(device->device, vk, 0, uint32_t(results.size()),
                                            raw.size() * sizeof(uint64_t), raw.data(), 2 * sizeof(uint64_t),
                                            VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
    if (result < 0) {
        reportVulkanFailure("vkGetQueryPoolResults", result);
        return;
    }
    const float period = device->physicalDeviceProperties.limits.timestampPeriod;
    for (size_t i = 0; i < results.size(); i++) {
        if (raw[2 * i + 1] != 0) {
            results[i] = rules::ticksToNanoseconds(raw[2 * i], period);
        }
    }
}

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc& desc) {
    return std::make_unique<VulkanFramebuffer>(this, desc);
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
    return std::make_unique<VulkanQueryPool>(this, queryCount);
}

} // namespace keel
