// Descriptor-set layouts, pipeline layouts and descriptor sets with a pool of their own each.
#include <map>

#include "vulkan_backend.hpp"

namespace keel {

VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice* device, const RenderDescriptorSetDesc& desc)
    : device(device) {
    std::vector<VkSampler>& immutableSamplers = scratch<VkSampler, 1>();
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange& range = desc.descriptorRanges[i];
        if (range.immutableSampler != nullptr) {
            for (uint32_t j = 0; j < range.count; j++) {
                immutableSamplers.push_back(static_cast<const VulkanSampler*>(range.immutableSampler[j])->vk);
            }
        }
    }
    uint32_t samplerCursor = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange& range = desc.descriptorRanges[i];
        const uint32_t indexBase = uint32_t(descriptorIndexBases.size());
        const uint32_t bindingIndex = uint32_t(setBindings.size());
        for (uint32_t j = 0; j < range.count; j++) {
            descriptorIndexBases.push_back(indexBase);
            descriptorBindingIndices.push_back(bindingIndex);
        }
        VkDescriptorSetLayoutBinding binding{};
        binding.binding = range.binding;
        binding.descriptorType = vkDescriptorTypeOf(range.type);
        binding.descriptorCount = range.count;
        binding.stageFlags = VK_SHADER_STAGE_ALL;
        if (range.immutableSampler != nullptr) {
            binding.pImmutableSamplers = immutableSamplers.data() + samplerCursor;
            samplerCursor += range.count;
        }
        setBindings.push_back(binding);
    }

    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(setBindings.size());
    info.pBindings = setBindings.data();
    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo{
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO};
    std::vector<VkDescriptorBindingFlags>& bindingFlags = scratch<VkDescriptorBindingFlags, 1>();
    if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0) {
        bindingFlags.resize(setBindings.size(), 0);
        bindingFlags.back() = VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT |
                              VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT |
                              VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT;
        flagsInfo.bindingCount = uint32_t(bindingFlags.size());
        flagsInfo.pBindingFlags = bindingFlags.data();
        info.pNext = &flagsInfo;
        info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    VkResult result = vkCreateDescriptorSetLayout(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateDescriptorSetLayout", result);
    }
    // The bindings must not keep pointers into the per-thread list.
    for (VkDescriptorSetLayoutBinding& binding : setBindings) {
        binding.pImmutableSamplers = nullptr;
    }
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyDescriptorSetLayout(device->device, vk, nullptr);
    }
}

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice* device, const RenderPipelineLayoutDesc& desc)
    : device(device) {
    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange& range = desc.pushConstantRanges[i];
        pushConstantRanges.push_back({vkShaderStagesOf(range.stageFlags), range.offset, range.size});
    }
    std::vector<VkDescriptorSetLayout> setLayoutHandles;
    for (uint32_t i = 0; i < desc.descriptorSetDescsCount; i++) {
        descriptorSetLayouts.push_back(std::make_unique<VulkanDescriptorSetLayout>(device, desc.descriptorSetDescs[i]));
        setLayoutHandles.push_back(descriptorSetLayouts.back()->vk);
    }
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.pushConstantRangeCount = uint32_t(pushConstantRanges.size());
    info.pPushConstantRanges = pushConstantRanges.data();
    info.setLayoutCount = uint32_t(setLayoutHandles.size());
    info.pSetLayouts = setLayoutHandles.data();
    VkResult result = vkCreatePipelineLayout(device->device, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreatePipelineLayout", result);
    }
}

VulkanPipelineLayout::~VulkanPipelineLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipelineLayout(device->device, vk, nullptr);
    }
    descriptorSetLayouts.clear();
}

VkDescriptorPool createDescriptorPool(VulkanDevice* device, const std::vector<VkDescriptorPoolSize>& poolSizes,
                                      bool boundless) {
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    info.maxSets = 1;
    info.poolSizeCount = uint32_t(poolSizes.size());
    info.pPoolSizes = poolSizes.data();
    if (boundless) {
        info.flags = VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT;
    }
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkResult result = vkCreateDescriptorPool(device->device, &info, nullptr, &pool);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkCreateDescriptorPool", result);
        return VK_NULL_HANDLE;
    }
    return pool;
}

VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice* device, const RenderDescriptorSetDesc& desc) : device(device) {
    thread_local std::map<VkDescriptorType, uint32_t> typeCounts;
    typeCounts.clear();
    uint32_t boundlessCount = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange& range = desc.descriptorRanges[i];
        uint32_t count = range.count;
        if (desc.lastRangeIsBoundless && i + 1 == desc.descriptorRangesCount) {
            count = std::max(desc.boundlessRangeSize, 1u);
            boundlessCount = count;
        }
        typeCounts[vkDescriptorTypeOf(range.type)] += count;
    }
    setLayout = std::make_unique<VulkanDescriptorSetLayout>(device, desc);

    std::vector<VkDescriptorPoolSize>& poolSizes = scratch<VkDescriptorPoolSize>();
    for (const auto& [type, count] : typeCounts) {
        poolSizes.push_back({type, count});
    }
    const bool boundless = desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0;
    descriptorPool = createDescriptorPool(device, poolSizes, boundless);
    if (descriptorPool == VK_NULL_HANDLE) {
        return;
    }
    VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    info.descriptorPool = descriptorPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &setLayout->vk;
    VkDescriptorSetVariableDescriptorCountAllocateInfo countInfo{
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO};
    if (boundless) {
        countInfo.descriptorSetCount = 1;
        countInfo.pDescriptorCounts = &boundlessCount;
        info.pNext = &countInfo;
    }
    VkResult result = vkAllocateDescriptorSets(device->device, &info, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkAllocateDescriptorSets", result);
    }
}

VulkanDescriptorSet::~VulkanDescriptorSet() {
    if (descriptorPool != VK_NULL_HANDLE) {
        vkDestroyDescriptorPool(device->device, descriptorPool, nullptr);
    }
    setLayout.reset();
}

void VulkanDescriptorSet::write(uint32_t descriptorIndex, const VkDescriptorBufferInfo* bufferInfo,
                                const VkDescriptorImageInfo* imageInfo, const VkBufferView* texelView,
                                const void* next) {
    // An index past the layout's descriptors would read outside the mapping tables.
    if (descriptorIndex >= setLayout->descriptorBindingIndices.size()) {
        std::fprintf(stderr, "Descriptor index %u is outside the set.\n", descriptorIndex);
        return;
    }
    const uint32_t bindingIndex = setLayout->descriptorBindingIndices[descriptorIndex];
    const VkDescriptorSetLayoutBinding& binding = setLayout->setBindings[bindingIndex];
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.pNext = next;
    write.dstSet = vk;
    write.dstBinding = binding.binding;
    write.dstArrayElement = descriptorIndex - setLayout->descriptorIndexBases[descriptorIndex];
    write.descriptorCount = 1;
    write.descriptorType = binding.descriptorType;
    write.pBufferInfo = bufferInfo;
    write.pImageInfo = imageInfo;
    write.pTexelBufferView = texelView;
    vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                    const RenderBufferStructuredView* structuredView,
                                    const RenderBufferFormattedView* formattedView) {
    if (buffer == nullptr) {
        return;
    }
    const auto* vulkanBuffer = static_cast<const VulkanBuffer*>(buffer);
    VkDescriptorBufferInfo bufferInfo{vulkanBuffer->vk, 0, bufferSize != 0 ? bufferSize : vulkanBuffer->desc.size};
    if (formattedView != nullptr) {
        const VkBufferView view = static_cast<const VulkanBufferFormattedView*>(formattedView)->vk;
        write(descriptorIndex, &bufferInfo, nullptr, &view, nullptr);
        return;
    }
    if (structuredView != nullptr) {
        bufferInfo.offset = uint64_t(structuredView->structureByteStride) * structuredView->firstElement;
        // Keep the range inside the buffer when a whole-buffer range starts past offset 0.
        if (bufferSize == 0) {
            bufferInfo.range = VK_WHOLE_SIZE;
        }
    }
    write(descriptorIndex, &bufferInfo, nullptr, nullptr, nullptr);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture,
                                     RenderTextureLayout textureLayout, const RenderTextureView* textureView) {
    if (texture == nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo{};
    imageInfo.imageView = textureView != nullptr ? static_cast<const VulkanTextureView*>(textureView)->vk
                                                 : static_cast<const VulkanTexture*>(texture)->imageView;
    imageInfo.imageLayout = vkImageLayoutOf(textureLayout);
    write(descriptorIndex, nullptr, &imageInfo, nullptr, nullptr);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
    if (sampler == nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo{};
    imageInfo.sampler = static_cast<const VulkanSampler*>(sampler)->vk;
    write(descriptorIndex, nullptr, &imageInfo, nullptr, nullptr);
}

void VulkanDescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                   const RenderAccelerationStructure* accelerationStructure) {
    if (accelerationStructure == nullptr) {
        return;
    }
    VkWriteDescriptorSetAccelerationStructureKHR structureInfo{
        VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR};
    structureInfo.accelerationStructureCount = 1;
    structureInfo.pAccelerationStructures = &static_cast<const VulkanAccelerationStructure*>(accelerationStructure)->vk;
    write(descriptorIndex, nullptr, nullptr, nullptr, &structureInfo);
}

std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDesc& desc) {
    return std::make_unique<VulkanDescriptorSet>(this, desc);
}

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDesc& desc) {
    return std::make_unique<VulkanPipelineLayout>(this, desc);
}

} // namespace keel
