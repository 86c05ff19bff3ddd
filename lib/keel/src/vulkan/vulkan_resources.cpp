// Buffers, textures, their views, samplers, shader modules, pools and acceleration structures.
#include <utility>

#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

MemoryRequest bufferMemoryRequest(RenderHeapType heapType, VkBufferUsageFlags* usage) {
    MemoryRequest request;
    switch (heapType) {
    case RenderHeapType::DEFAULT:
        *usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        request.preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        break;
    case RenderHeapType::UPLOAD:
        *usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        request.hostAccess = HostAccess::SequentialWrite;
        break;
    case RenderHeapType::READBACK:
        *usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        request.hostAccess = HostAccess::Random;
        break;
    case RenderHeapType::GPU_UPLOAD:
        *usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        request.hostAccess = HostAccess::SequentialWrite;
        request.required = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    default: break;
    }
    return request;
}

namespace {

VkImageViewType defaultViewType(RenderTextureDimension dimension, uint32_t arraySize) {
    switch (dimension) {
    case RenderTextureDimension::TEXTURE_1D: return arraySize >= 2 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
    case RenderTextureDimension::TEXTURE_2D: return arraySize >= 2 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    case RenderTextureDimension::TEXTURE_3D: return VK_IMAGE_VIEW_TYPE_3D;
    default: return VK_IMAGE_VIEW_TYPE_MAX_ENUM;
    }
}

} // namespace

VkBufferUsageFlags vulkanBufferUsage(uint32_t flags, bool bufferDeviceAddress) {
    VkBufferUsageFlags usage = 0;
    if (flags & RenderBufferFlag::VERTEX) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::INDEX) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::CONSTANT) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (flags & RenderBufferFlag::FORMATTED) {
        usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
        if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    }
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT)
        usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::SHADER_BINDING_TABLE) usage |= VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR;
    constexpr uint32_t addressed = RenderBufferFlag::CONSTANT | RenderBufferFlag::ACCELERATION_STRUCTURE |
                                   RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT |
                                   RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                                   RenderBufferFlag::SHADER_BINDING_TABLE;
    if ((flags & addressed) && bufferDeviceAddress) usage |= VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    return usage;
}

// ---- Buffers -----------------------------------------------------------------------------

VulkanBuffer::VulkanBuffer(VulkanDevice* device, VulkanPool* pool, const RenderBufferDesc& desc)
    : device(device), pool(pool), desc(desc) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = desc.size;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.usage = vulkanBufferUsage(desc.flags, device->capabilities.bufferDeviceAddress);
    MemoryRequest request = bufferMemoryRequest(desc.heapType, &info.usage);
    request.dedicated = desc.committed;
    VkDeviceSize alignment = 1;
    if ((desc.flags & RenderBufferFlag::SHADER_BINDING_TABLE) && device->rtPipelineProperties.shaderGroupBaseAlignment) {
        alignment = device->rtPipelineProperties.shaderGroupBaseAlignment;
    }
    VkResult result = device->allocator->createBuffer(info, request, alignment, &vk, &allocation);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vmaCreateBuffer", result);
    }
}

VulkanBuffer::~VulkanBuffer() {
    if (vk != VK_NULL_HANDLE) {
        device->allocator->destroyBuffer(vk, allocation);
    }
}

void* VulkanBuffer::map(uint32_t, const RenderRange*) {
    void* data = nullptr;
    VkResult result = device->allocator->map(allocation, &data);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vmaMapMemory", result);
        return nullptr;
    }
    return data;
}

void VulkanBuffer::unmap(uint32_t, const RenderRange*) { device->allocator->unmap(allocation); }

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<VulkanBufferFormattedView>(this, format);
}

uint64_t VulkanBuffer::getDeviceAddress() const {
    VkBufferDeviceAddressInfo info{VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO};
    info.buffer = vk;
    return vkGetBufferDeviceAddress(device->device, &info);
}

VulkanBufferFormattedView::VulkanBufferFormattedView(VulkanBuffer* buffer, RenderFormat format) : buffer(buffer) {
    VkBufferViewCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    info.buffer = buffer->vk;
    info.format = vkFormatOf(format);
    info.offset = 0;
    info.range = buffer->desc.size;
    VkResult result = vkCreateBufferView(buffer->device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateBufferView", result);
    }
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyBufferView(buffer->device->device, vk, nullptr);
    }
}

// ---- Textures ----------------------------------------------------------------------------

VulkanTexture::VulkanTexture(VulkanDevice* device, VulkanPool* pool, const RenderTextureDesc& desc)
    : device(device), pool(pool), ownership(true), desc(desc) {
    this->desc.optimizedClearValue = nullptr;  // never keep the caller's pointer
    imageFormat = vkFormatOf(desc.format);
    imageAspect = (desc.flags & RenderTextureFlag::DEPTH_TARGET) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    imageSubresourceRange = {imageAspect, 0, desc.mipLevels, 0, desc.arraySize};

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    const uint32_t dimension = uint32_t(desc.dimension);
    info.imageType = (dimension >= 1 && dimension <= 3) ? VkImageType(dimension - 1) : VK_IMAGE_TYPE_MAX_ENUM;
    info.format = imageFormat;
    info.extent = {desc.width, desc.height, desc.depth};
    info.mipLevels = desc.mipLevels;
    info.arrayLayers = desc.arraySize;
    info.samples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
    const uint32_t arrangement = uint32_t(desc.textureArrangement);
    info.tiling = arrangement <= 1 ? VkImageTiling(arrangement) : VK_IMAGE_TILING_MAX_ENUM;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.flags & RenderTextureFlag::RENDER_TARGET) info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (desc.flags & RenderTextureFlag::DEPTH_TARGET) info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (desc.flags & RenderTextureFlag::STORAGE) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if ((desc.flags & RenderTextureFlag::DEPTH_TARGET) && desc.multisampling.sampleLocationsEnabled) {
        info.flags |= VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT;
    }
    if (desc.flags & RenderTextureFlag::CUBE) info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;

    MemoryRequest request;
    request.preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    request.pool = pool != nullptr ? pool->pool : nullptr;
    request.dedicated = desc.committed;
    VkResult result = device->allocator->createImage(info, request, &vk, &allocation);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vmaCreateImage", result);
        return;
    }
    createImageView(imageFormat);
}

VulkanTexture::VulkanTexture(VulkanDevice* device, VkImage image) : vk(image), device(device), ownership(false) {}

VulkanTexture::~VulkanTexture() {
    releaseImageView();
    if (ownership && vk != VK_NULL_HANDLE) {
        device->allocator->destroyImage(vk, allocation);
    }
}

VulkanTexture::VulkanTexture(VulkanTexture&& other) noexcept { *this = std::move(other); }

VulkanTexture& VulkanTexture::operator=(VulkanTexture&& other) noexcept {
    if (this != &other) {
        releaseImageView();
        if (ownership && vk != VK_NULL_HANDLE) {
            device->allocator->destroyImage(vk, allocation);
        }
        vk = std::exchange(other.vk, VK_NULL_HANDLE);
        imageView = std::exchange(other.imageView, VK_NULL_HANDLE);
        imageFormat = other.imageFormat;
        imageAspect = other.imageAspect;
        imageSubresourceRange = other.imageSubresourceRange;
        device = other.device;
        pool = other.pool;
        allocation = std::exchange(other.allocation, {});
        textureLayout = other.textureLayout;
        barrierStages = other.barrierStages;
        ownership = std::exchange(other.ownership, false);
        desc = other.desc;
    }
    return *this;
}

void VulkanTexture::createImageView(VkFormat format) {
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = vk;
    info.viewType = defaultViewType(desc.dimension, desc.arraySize);
    info.format = format;
    info.subresourceRange = imageSubresourceRange;
    VkResult result = vkCreateImageView(device->device, &info, nullptr, &imageView);
    if (result != VK_SUCCESS) {
        imageView = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateImageView", result);
    }
}

void VulkanTexture::releaseImageView() {
    if (imageView != VK_NULL_HANDLE) {
        vkDestroyImageView(device->device, imageView, nullptr);
        imageView = VK_NULL_HANDLE;
    }
}

std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDesc& viewDesc) {
    return std::make_unique<VulkanTextureView>(this, viewDesc);
}

VulkanTextureView::VulkanTextureView(VulkanTexture* texture, const RenderTextureViewDesc& desc,
                                     VkImageAspectFlags aspectOverride)
    : texture(texture), desc(desc) {
    const uint32_t levels = rules::viewCount(texture->desc.mipLevels, desc.mipSlice, desc.mipLevels);
    const uint32_t layers = rules::viewCount(texture->desc.arraySize, desc.arrayIndex, desc.arraySize);
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = texture->vk;
    switch (desc.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
        info.viewType = layers >= 2 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
        break;
    case RenderTextureViewDimension::TEXTURE_2D:
        info.viewType = layers >= 2 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
        break;
    case RenderTextureViewDimension::TEXTURE_3D: info.viewType = VK_IMAGE_VIEW_TYPE_3D; break;
    case RenderTextureViewDimension::TEXTURE_CUBE:
        info.viewType = layers >= 7 ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE;
        break;
    default: info.viewType = VK_IMAGE_VIEW_TYPE_MAX_ENUM; break;
    }
    info.format = vkFormatOf(desc.format);
    info.components = {vkSwizzleOf(desc.componentMapping.r), vkSwizzleOf(desc.componentMapping.g),
                       vkSwizzleOf(desc.componentMapping.b), vkSwizzleOf(desc.componentMapping.a)};
    VkImageAspectFlags aspect =
        (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    if (aspectOverride != 0) {
        aspect = aspectOverride;
    }
    info.subresourceRange = {aspect, desc.mipSlice, levels, desc.arrayIndex, layers};
    VkResult result = vkCreateImageView(texture->device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateImageView", result);
    }
}

VulkanTextureView::~VulkanTextureView() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyImageView(texture->device->device, vk, nullptr);
    }
}

// ---- Samplers and shaders ----------------------------------------------------------------

VulkanSampler::VulkanSampler(VulkanDevice* device, const RenderSamplerDesc& desc) : device(device) {
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = vkFilterOf(desc.magFilter);
    info.minFilter = vkFilterOf(desc.minFilter);
    info.mipmapMode = vkMipmapModeOf(desc.mipmapMode);
    info.addressModeU = vkAddressModeOf(desc.addressU);
    info.addressModeV = vkAddressModeOf(desc.addressV);
    info.addressModeW = vkAddressModeOf(desc.addressW);
    info.mipLodBias = desc.mipLODBias;
    info.anisotropyEnable = desc.anisotropyEnabled;
    info.maxAnisotropy = float(desc.maxAnisotropy);
    info.compareEnable = desc.comparisonEnabled;
    info.compareOp = vkCompareOpOf(desc.comparisonFunc);
    info.minLod = desc.minLOD;
    info.maxLod = desc.maxLOD;
    switch (desc.borderColor) {
    case RenderBorderColor::TRANSPARENT_BLACK: info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK; break;
    case RenderBorderColor::OPAQUE_BLACK: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK; break;
    case RenderBorderColor::OPAQUE_WHITE: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE; break;
    default: break;
    }
    info.unnormalizedCoordinates = VK_FALSE;
    VkResult result = vkCreateSampler(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateSampler", result);
    }
}

VulkanSampler::~VulkanSampler() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroySampler(device->device, vk, nullptr);
    }
}

VulkanShader::VulkanShader(VulkanDevice* device, const void* data, uint64_t size, const char* entryPointName,
                           RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = size;
    info.pCode = static_cast<const uint32_t*>(data);
    VkResult result = vkCreateShaderModule(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateShaderModule", result);
    }
}

VulkanShader::~VulkanShader() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyShaderModule(device->device, vk, nullptr);
    }
}

// ---- Pools and acceleration structures ---------------------------------------------------

VulkanPool::VulkanPool(VulkanDevice* device, const RenderPoolDesc& desc) : device(device) {
    VkBufferUsageFlags unused = 0;
    MemoryRequest request = bufferMemoryRequest(desc.heapType, &unused);
    if (desc.heapType == RenderHeapType::GPU_UPLOAD) {
        request = {};  // pools of this heap take any memory type, as the allocator decides
    }
    uint32_t memoryType = 0;
    VkResult result = device->allocator->findMemoryTypeIndex(UINT32_MAX, request, &memoryType);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vmaFindMemoryTypeIndex", result);
        return;
    }
    pool = device->allocator->createPool(memoryType, desc.minBlockCount, desc.maxBlockCount, &result);
    if (pool == nullptr) {
        reportVulkanFailure("vmaCreatePool", result);
    }
}

VulkanPool::~VulkanPool() { device->allocator->destroyPool(pool); }

std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDesc& desc) {
    return std::make_unique<VulkanBuffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> VulkanPool::createTexture(const RenderTextureDesc& desc) {
    return std::make_unique<VulkanTexture>(device, this, desc);
}

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice* device,
                                                         const RenderAccelerationStructureDesc& desc)
    : device(device), type(desc.type) {
    VkAccelerationStructureCreateInfoKHR info{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR};
    const auto* buffer = static_cast<const VulkanBuffer*>(desc.buffer.ref);
    info.buffer = buffer != nullptr ? buffer->vk : VK_NULL_HANDLE;
    info.offset = desc.buffer.offset;
    info.size = desc.size;
    switch (desc.type) {
    case RenderAccelerationStructureType::TOP_LEVEL: info.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR; break;
    case RenderAccelerationStructureType::BOTTOM_LEVEL:
        info.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
        break;
    default: info.type = VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR; break;
    }
    if (!device->capabilities.raytracing) {
        // Without the extension the entry point is not loaded; calling it would crash.
        reportVulkanFailure("vkCreateAccelerationStructureKHR", VK_ERROR_EXTENSION_NOT_PRESENT);
        return;
    }
    VkResult result = vkCreateAccelerationStructureKHR(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateAccelerationStructureKHR", result);
    }
}

VulkanAccelerationStructure::~VulkanAccelerationStructure() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyAccelerationStructureKHR(device->device, vk, nullptr);
    }
}

// ---- Device create operations of this file -----------------------------------------------

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDesc& desc) {
    return std::make_unique<VulkanBuffer>(this, nullptr, desc);
}

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDesc& desc) {
    return std::make_unique<VulkanTexture>(this, nullptr, desc);
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(
    const RenderAccelerationStructureDesc& desc) {
    return std::make_unique<VulkanAccelerationStructure>(this, desc);
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDesc& desc) {
    return std::make_unique<VulkanPool>(this, desc);
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDesc& desc) {
    return std::make_unique<VulkanSampler>(this, desc);
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                         RenderShaderFormat format) {
    return std::make_unique<VulkanShader>(this, data, size, entryPointName, format);
}

} // namespace keel
