// Virtual command queues spread over the device's hardware queues, fences and semaphores.
#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"
#include "vulkan_swap_chain.hpp"

namespace keel {

VulkanCommandQueue::VulkanCommandQueue(VulkanDevice* device, RenderCommandListType type) : device(device), type(type) {
    familyIndex = device->familyOf(type);
    std::lock_guard lock(device->queueRecordsMutex);
    std::vector<VulkanQueueRecord>& records = device->queueFamilies[familyIndex];
    std::vector<uint32_t> attached;
    for (const VulkanQueueRecord& record : records) {
        attached.push_back(uint32_t(record.virtualQueues.size()));
    }
    queueIndex = rules::chooseHardwareQueue(attached);
    queue = &records[queueIndex];
    if (queue->mutex == nullptr) {
        queue->mutex = std::make_unique<std::mutex>();
    }
    queue->virtualQueues.insert(this);
}

VulkanCommandQueue::~VulkanCommandQueue() {
    std::lock_guard lock(device->queueRecordsMutex);
    queue->virtualQueues.erase(this);
}

std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() {
    return std::make_unique<VulkanCommandList>(device, type);
}

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDesc& desc) {
    return std::make_unique<VulkanSwapChain>(this, desc);
}

void VulkanCommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitCount,
                                             RenderCommandSemaphore* const* signalSemaphores, uint32_t signalCount,
                                             RenderCommandFence* signalFence) {
    std::vector<VkSemaphore>& waits = scratch<VkSemaphore, 0>();
    std::vector<VkSemaphore>& signals = scratch<VkSemaphore, 1>();
    std::vector<VkCommandBuffer>& buffers = scratch<VkCommandBuffer>();
    std::vector<VkPipelineStageFlags>& waitStages = scratch<VkPipelineStageFlags>();
    for (uint32_t i = 0; i < waitCount; i++) {
        waits.push_back(static_cast<const VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
        waitStages.push_back(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    }
    for (uint32_t i = 0; i < signalCount; i++) {
        signals.push_back(static_cast<const VulkanCommandSemaphore*>(signalSemaphores[i])->vk);
    }
    for (uint32_t i = 0; i < commandListCount; i++) {
        buffers.push_back(static_cast<const VulkanCommandList*>(commandLists[i])->vk);
    }
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.waitSemaphoreCount = uint32_t(waits.size());
    info.pWaitSemaphores = waits.data();
    info.pWaitDstStageMask = waitStages.empty() ? nullptr : waitStages.data();
    info.commandBufferCount = uint32_t(buffers.size());
    info.pCommandBuffers = buffers.data();
    info.signalSemaphoreCount = uint32_t(signals.size());
    info.pSignalSemaphores = signals.data();
    const VkFence fence = signalFence != nullptr ? static_cast<VulkanCommandFence*>(signalFence)->vk : VK_NULL_HANDLE;
    VkResult result;
    {
        std::lock_guard lock(*queue->mutex);
        result = vkQueueSubmit(queue->queue, 1, &info, fence);
    }
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkQueueSubmit", result);
    }
}

void VulkanCommandQueue::waitForCommandFence(RenderCommandFence* fence) {
    VkFence handle = static_cast<VulkanCommandFence*>(fence)->vk;
    VkResult result = vkWaitForFences(device->device, 1, &handle, VK_TRUE, UINT64_MAX);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkWaitForFences", result);
        return;
    }
    vkResetFences(device->device, 1, &handle);
}

VulkanCommandFence::VulkanCommandFence(VulkanDevice* device) : device(device) {
    VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VkResult result = vkCreateFence(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateFence", result);
    }
}

VulkanCommandFence::~VulkanCommandFence() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyFence(device->device, vk, nullptr);
    }
}

VulkanCommandSemaphore::VulkanCommandSemaphore(VulkanDevice* device) : device(device) {
    VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkResult result = vkCreateSemaphore(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateSemaphore", result);
    }
}

VulkanCommandSemaphore::~VulkanCommandSemaphore() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroySemaphore(device->device, vk, nullptr);
    }
}

std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<VulkanCommandQueue>(this, type);
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() {
    return std::make_unique<VulkanCommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
    return std::make_unique<VulkanCommandSemaphore>(this);
}

} // namespace keel
