#include "vulkan_swap_chain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/window_surface.hpp"
#include "vulkan_rules.hpp"

namespace keel {

VulkanSwapChain::VulkanSwapChain(VulkanCommandQueue* commandQueue, const RenderSwapChainDesc& desc)
    : window(desc.window),
      format(desc.format),
      textureCount(desc.textureCount),
      presentWaitEnabled(desc.presentWaitEnabled != 0),
      maxFrameLatency(std::max(desc.maxFrameLatency, 1u)),
      commandQueue(commandQueue) {
    VulkanDevice* device = commandQueue->device;
    VkInstance instance = device->renderInterface->instance;
    // Present ids need the device feature; without it the chain paces nothing.
    if (!device->capabilities.presentWait) {
        presentWaitEnabled = false;
    }

    VkResult result = platform::createWindowSurface(instance, window, &surface);
    if (result != VK_SUCCESS) {
        surface = VK_NULL_HANDLE;
        reportVulkanFailure("SDL_Vulkan_CreateSurface", result);
        return;
    }
    VkBool32 supported = VK_FALSE;
    result = vkGetPhysicalDeviceSurfaceSupportKHR(device->physicalDevice, commandQueue->familyIndex, surface, &supported);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkGetPhysicalDeviceSurfaceSupportKHR", result);
        return;
    }
    if (!supported) {
        std::fprintf(stderr, "Command queue does not support present.\n");
        return;
    }
    VkSurfaceCapabilitiesKHR capabilities;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &capabilities);
    if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) {
        pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    } else if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) {
        pickedAlphaFlag = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    } else {
        std::fprintf(stderr, "No known supported alpha compositing mode\n");
        return;
    }
    textureCount = rules::clampImageCount(textureCount, capabilities.minImageCount, capabilities.maxImageCount);

    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &count, formats.data());
    vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &count, modes.data());
    for (VkPresentModeKHR mode : modes) {
        if (mode == VK_PRESENT_MODE_IMMEDIATE_KHR) {
            immediatePresentModeSupported = true;
        }
    }
    const VkFormat wanted = vkFormatOf(format);
    bool found = false;
    for (const VkSurfaceFormatKHR& surfaceFormat : formats) {
        if (surfaceFormat.format == wanted) {
            pickedSurfaceFormat = surfaceFormat;
            found = true;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr, "No compatible surface formats were found.\n");
        return;
    }
    setVsyncEnabled(true);
    commandQueue->swapChains.insert(this);
}

VulkanSwapChain::~VulkanSwapChain() {
    VulkanDevice* device = commandQueue->device;
    waitForPresents();
    releaseImageViews();
    if (vk != VK_NULL_HANDLE) {
        vkDestroySwapchainKHR(device->device, vk, nullptr);
    }
    if (surface != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(device->renderInterface->instance, surface, nullptr);
    }
    commandQueue->swapChains.erase(this);
    textures.clear();
}

void VulkanSwapChain::waitForPresents() {
    // A chain, and the semaphores its presents wait on, may only go once those presents are
    // done; nothing else tells when that is, so the presenting queue is drained first.
    if (vk == VK_NULL_HANDLE || commandQueue->queue == nullptr || commandQueue->queue->mutex == nullptr) {
        return;
    }
    std::lock_guard lock(*commandQueue->queue->mutex);
    vkQueueWaitIdle(commandQueue->queue->queue);
}

void VulkanSwapChain::releaseImageViews() {
    for (VulkanTexture& texture : textures) {
        texture.releaseImageView();
    }
}

bool VulkanSwapChain::present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitCount) {
    if (vk == VK_NULL_HANDLE) {
        return false;
    }
    std::vector<VkSemaphore>& waits = scratch<VkSemaphore>();
    for (uint32_t i = 0; i < waitCount; i++) {
        waits.push_back(static_cast<VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
    }
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = uint32_t(waits.size());
    info.pWaitSemaphores = waits.data();
    info.swapchainCount = 1;
    info.pSwapchains = &vk;
    info.pImageIndices = &textureIndex;
    VkPresentIdKHR presentId{VK_STRUCTURE_TYPE_PRESENT_ID_KHR};
    if (presentWaitEnabled) {
        currentPresentId++;
        presentId.swapchainCount = 1;
        presentId.pPresentIds = &currentPresentId;
        info.pNext = &presentId;
    }
    VkResult result;
    {
        std::lock_guard lock(*commandQueue->queue->mutex);
        result = vkQueuePresentKHR(commandQueue->queue->queue, &info);
    }
    return result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR;
}

void VulkanSwapChain::wait() {
    if (!presentWaitEnabled || vk == VK_NULL_HANDLE || currentPresentId < maxFrameLatency) {
        return;
    }
    vkWaitForPresentKHR(commandQueue->device->device, vk, currentPresentId - (maxFrameLatency - 1), 100000000ull);
}

bool VulkanSwapChain::resize() {
    if (surface == VK_NULL_HANDLE || pickedSurfaceFormat.format == VK_FORMAT_UNDEFINED) {
        return false;
    }
    VulkanDevice* device = commandQueue->device;
    platform::windowClientSize(window, &width, &height);
    if (width == 0 || height == 0) {
        return false;
    }
    releaseImageViews();

    VkSurfaceCapabilitiesKHR capabilities;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &capabilities);
    width = std::clamp(width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
    height = std::clamp(height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);

    createInfo = {VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    createInfo.surface = surface;
    createInfo.minImageCount = textureCount;
    createInfo.imageFormat = pickedSurfaceFormat.format;
    createInfo.imageColorSpace = pickedSurfaceFormat.colorSpace;
    createInfo.imageExtent = {width, height};
    createInfo.imageArrayLayers = 1;
    createInfo.imageUsage =
        VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    createInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    createInfo.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    createInfo.compositeAlpha = pickedAlphaFlag;
    createInfo.presentMode = requiredPresentMode;
    createInfo.clipped = VK_TRUE;
    createInfo.oldSwapchain = vk;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    VkResult result = vkCreateSwapchainKHR(device->device, &createInfo, nullptr, &created);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkCreateSwapchainKHR", result);
        return false;
    }
    createdPresentMode = requiredPresentMode;
    if (vk != VK_NULL_HANDLE) {
        waitForPresents();
        vkDestroySwapchainKHR(device->device, vk, nullptr);
    }
    vk = created;

    uint32_t imageCount = 0;
    vkGetSwapchainImagesKHR(device->device, vk, &imageCount, nullptr);
    if (imageCount < textureCount) {
        vkDestroySwapchainKHR(device->device, vk, nullptr);
        vk = VK_NULL_HANDLE;
        std::fprintf(stderr, "Image count differs from the texture count.\n");
        return false;
    }
    textureCount = imageCount;
    std::vector<VkImage> images(imageCount);
    result = vkGetSwapchainImagesKHR(device->device, vk, &imageCount, images.data());
    if (result != VK_SUCCESS) {
        vkDestroySwapchainKHR(device->device, vk, nullptr);
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkGetSwapchainImagesKHR", result);
        return false;
    }

    textures.clear();
    textures.reserve(imageCount);
    for (uint32_t i = 0; i < imageCount; i++) {
        VulkanTexture& texture = textures.emplace_back(device, images[i]);
        texture.desc.dimension = RenderTextureDimension::TEXTURE_2D;
        texture.desc.format = format;
        texture.desc.width = width;
        texture.desc.height = height;
        texture.desc.depth = 1;
        texture.desc.mipLevels = 1;
        texture.desc.arraySize = 1;
        texture.desc.flags = RenderTextureFlag::RENDER_TARGET;
        texture.imageFormat = pickedSurfaceFormat.format;
        texture.imageAspect = VK_IMAGE_ASPECT_COLOR_BIT;
        texture.imageSubresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        texture.createImageView(pickedSurfaceFormat.format);
    }
    return true;
}

bool VulkanSwapChain::needsResize() const {
    uint32_t clientWidth = 0, clientHeight = 0;
    platform::windowClientSize(window, &clientWidth, &clientHeight);
    if (vk == VK_NULL_HANDLE || clientWidth != width || clientHeight != height) {
        return true;
    }
    return requiredPresentMode != createdPresentMode;
}

void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
    requiredPresentMode = (vsyncEnabled || !immediatePresentModeSupported) ? VK_PRESENT_MODE_FIFO_KHR
                                                                           : VK_PRESENT_MODE_IMMEDIATE_KHR;
}

bool VulkanSwapChain::isVsyncEnabled() const {
    return createdPresentMode == VK_PRESENT_MODE_FIFO_KHR || createdPresentMode == VK_PRESENT_MODE_MAILBOX_KHR;
}

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) {
    if (vk == VK_NULL_HANDLE) {
        return false;
    }
    VkSemaphore semaphore = static_cast<VulkanCommandSemaphore*>(signalSemaphore)->vk;
    VkResult result =
        vkAcquireNextImageKHR(commandQueue->device->device, vk, UINT64_MAX, semaphore, VK_NULL_HANDLE, textureIndex);
    return result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR;
}

bool VulkanSwapChain::isEmpty() const { return vk == VK_NULL_HANDLE || width == 0 || height == 0; }

uint32_t VulkanSwapChain::getRefreshRate() const {
    if (!commandQueue->device->capabilities.displayTiming || vk == VK_NULL_HANDLE) {
        return 0;
    }
    VkRefreshCycleDurationGOOGLE duration{};
    VkResult result = vkGetRefreshCycleDurationGOOGLE(commandQueue->device->device, vk, &duration);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkGetRefreshCycleDurationGOOGLE", result);
        return 0;
    }
    if (duration.refreshDuration == 0) {
        return 0;
    }
    return uint32_t(std::lround(1000000000.0 / double(duration.refreshDuration)));
}

} // namespace keel
