#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

namespace {

const std::vector<std::string> requiredDeviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};

const std::unordered_set<std::string> optionalDeviceExtensions = {
    "VK_EXT_descriptor_indexing",     "VK_EXT_scalar_block_layout",       "VK_EXT_robustness2",
    "VK_KHR_buffer_device_address",   "VK_KHR_sampler_mirror_clamp_to_edge", "VK_KHR_acceleration_structure",
    "VK_KHR_ray_tracing_pipeline",    "VK_KHR_pipeline_library",          "VK_KHR_deferred_host_operations",
    "VK_EXT_sample_locations",        "VK_EXT_load_store_op_none",        "VK_KHR_present_id",
    "VK_KHR_present_wait",            "VK_GOOGLE_display_timing",         "VK_KHR_portability_subset",
};

// Appends a features structure to a pNext chain.
template <typename T>
void chain(void*& head, T& structure) {
    structure.pNext = head;
    head = &structure;
}

} // namespace

VulkanDevice::VulkanDevice(VulkanInterface* renderInterface, const std::string& preferredDeviceName)
    : renderInterface(renderInterface) {
    description.name = "Unknown";
    VkInstance instance = renderInterface->instance;

    uint32_t deviceCount = 0;
    vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    if (deviceCount == 0) {
        std::fprintf(stderr, "Unable to find devices that support Vulkan.\n");
        return;
    }
    std::vector<VkPhysicalDevice> physicalDevices(deviceCount);
    vkEnumeratePhysicalDevices(instance, &deviceCount, physicalDevices.data());

    std::vector<rules::AdapterInfo> adapters;
    for (VkPhysicalDevice candidate : physicalDevices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(candidate, &properties);
        adapters.push_back({properties.deviceName, uint32_t(properties.deviceType)});
    }
    const uint32_t chosen = rules::chooseAdapter(adapters, preferredDeviceName);
    if (chosen == rules::NoChoice) {
        std::fprintf(stderr, "Unable to find a device with the required features.\n");
        return;
    }
    physicalDevice = physicalDevices[chosen];
    vkGetPhysicalDeviceProperties(physicalDevice, &physicalDeviceProperties);
    description.name = physicalDeviceProperties.deviceName;
    const uint32_t deviceType = physicalDeviceProperties.deviceType;
    description.type = (deviceType >= 1 && deviceType <= 4) ? RenderDeviceType(deviceType) : RenderDeviceType::UNDEFINED;
    description.vendorId = physicalDeviceProperties.vendorID;
    description.driverVersion = physicalDeviceProperties.driverVersion;

    // Extensions.
    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> extensionList(extensionCount);
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, extensionList.data());
    std::vector<std::string> availableNames;
    std::unordered_set<std::string> available;
    for (const VkExtensionProperties& extension : extensionList) {
        availableNames.emplace_back(extension.extensionName);
        if (optionalDeviceExtensions.count(extension.extensionName)) {
            available.insert(extension.extensionName);
        }
    }
    if (!rules::requiredExtensionsPresent(requiredDeviceExtensions, availableNames, "device")) {
        return;
    }
    auto has = [&](const char* name) { return available.count(name) != 0; };

    // Feature queries, each only for an extension that is there.
    VkPhysicalDeviceDescriptorIndexingFeatures indexingFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES};
    VkPhysicalDeviceScalarBlockLayoutFeatures scalarBlockFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SCALAR_BLOCK_LAYOUT_FEATURES};
    VkPhysicalDevicePresentIdFeaturesKHR presentIdFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR};
    VkPhysicalDevicePresentWaitFeaturesKHR presentWaitFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR};
    VkPhysicalDeviceRobustness2FeaturesEXT robustnessFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    VkPhysicalDeviceBufferDeviceAddressFeatures addressFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES};
    VkPhysicalDeviceAccelerationStructureFeaturesKHR accelerationFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR};
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rtPipelineFeatures{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR};
    const bool hasPresentWait = has("VK_KHR_present_id") && has("VK_KHR_present_wait");
    const bool hasRaytracing = has("VK_KHR_ray_tracing_pipeline") && has("VK_KHR_acceleration_structure");
    void* queryChain = nullptr;
    if (has("VK_EXT_descriptor_indexing")) chain(queryChain, indexingFeatures);
    if (has("VK_EXT_scalar_block_layout")) chain(queryChain, scalarBlockFeatures);
    if (hasPresentWait) {
        chain(queryChain, presentIdFeatures);
        chain(queryChain, presentWaitFeatures);
    }
    if (has("VK_EXT_robustness2")) chain(queryChain, robustnessFeatures);
    if (has("VK_KHR_buffer_device_address")) chain(queryChain, addressFeatures);
    if (hasRaytracing) {
        chain(queryChain, accelerationFeatures);
        chain(queryChain, rtPipelineFeatures);
    }
    VkPhysicalDeviceFeatures2 features2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    features2.pNext = queryChain;
    vkGetPhysicalDeviceFeatures2(physicalDevice, &features2);

    void* propertiesChain = nullptr;
    rtPipelineProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR;
    sampleLocationProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT;
    if (hasRaytracing) chain(propertiesChain, rtPipelineProperties);
    if (has("VK_EXT_sample_locations")) chain(propertiesChain, sampleLocationProperties);
    if (propertiesChain != nullptr) {
        VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        properties2.pNext = propertiesChain;
        vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    }
    rtPipelineProperties.pNext = nullptr;
    sampleLocationProperties.pNext = nullptr;
    if (!hasRaytracing) rtPipelineProperties = {};
    if (!has("VK_EXT_sample_locations")) sampleLocationProperties = {};

    // Features to enable, each as queried and only when what it brings is supported.
    void* enableChain = nullptr;
    const bool addressEnabled = has("VK_KHR_buffer_device_address") && addressFeatures.bufferDeviceAddress;
    // Acceleration structures are reached through buffer addresses.
    const bool raytracingEnabled = hasRaytracing && addressEnabled && accelerationFeatures.accelerationStructure &&
                                   rtPipelineFeatures.rayTracingPipeline;
    if (raytracingEnabled) {
        chain(enableChain, accelerationFeatures);
        chain(enableChain, rtPipelineFeatures);
    }
    const bool indexingEnabled = has("VK_EXT_descriptor_indexing") &&
                                 indexingFeatures.descriptorBindingPartiallyBound &&
                                 indexingFeatures.descriptorBindingVariableDescriptorCount &&
                                 indexingFeatures.runtimeDescriptorArray;
    if (indexingEnabled) chain(enableChain, indexingFeatures);
    const bool scalarEnabled = has("VK_EXT_scalar_block_layout") && scalarBlockFeatures.scalarBlockLayout;
    if (scalarEnabled) chain(enableChain, scalarBlockFeatures);
    const bool presentWaitEnabled = hasPresentWait && presentIdFeatures.presentId && presentWaitFeatures.presentWait;
    if (presentWaitEnabled) {
        chain(enableChain, presentIdFeatures);
        chain(enableChain, presentWaitFeatures);
    }
    nullDescriptorSupported = has("VK_EXT_robustness2") && robustnessFeatures.nullDescriptor;
    if (nullDescriptorSupported) chain(enableChain, robustnessFeatures);
    if (addressEnabled) chain(enableChain, addressFeatures);

    // Queue families.
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> familyProperties(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, familyProperties.data());
    std::vector<rules::QueueFamilyInfo> familyInfos;
    for (const VkQueueFamilyProperties& family : familyProperties) {
        familyInfos.push_back({family.queueFlags, family.queueCount});
    }
    rules::chooseQueueFamilies(familyInfos, queueFamilyIndices);
    queueFamilies.resize(familyCount);
    std::vector<float> priorities(4, 1.0f);
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    for (uint32_t family = 0; family < familyCount; family++) {
        if (std::find(std::begin(queueFamilyIndices), std::end(queueFamilyIndices), family) ==
            std::end(queueFamilyIndices)) {
            continue;
        }
        const uint32_t count = std::min(familyProperties[family].queueCount, 4u);
        queueFamilies[family].resize(count);
        VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueFamilyIndex = family;
        queueInfo.queueCount = count;
        queueInfo.pQueuePriorities = priorities.data();
        queueInfos.push_back(queueInfo);
    }

    std::vector<const char*> enabledExtensions;
    for (const std::string& name : requiredDeviceExtensions) enabledExtensions.push_back(name.c_str());
    for (const std::string& name : available) enabledExtensions.push_back(name.c_str());

    VkDeviceCreateInfo createInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    createInfo.pNext = enableChain;
    createInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();
    createInfo.enabledExtensionCount = uint32_t(enabledExtensions.size());
    createInfo.ppEnabledExtensionNames = enabledExtensions.data();
    createInfo.pEnabledFeatures = &features2.features;
    VkResult result = vkCreateDevice(physicalDevice, &createInfo, nullptr, &device);
    if (result != VK_SUCCESS) {
        device = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateDevice", result);
        return;
    }
    for (uint32_t family = 0; family < familyCount; family++) {
        for (uint32_t i = 0; i < queueFamilies[family].size(); i++) {
            vkGetDeviceQueue(device, family, i, &queueFamilies[family][i].queue);
        }
    }

    allocator = std::make_unique<MemoryAllocator>(physicalDevice, device, addressEnabled);
    const VkPhysicalDeviceMemoryProperties& memory = allocator->memoryProperties();
    bool hostVisibleDeviceLocal = false;
    for (uint32_t i = 0; i < memory.memoryHeapCount; i++) {
        if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            description.dedicatedVideoMemory = std::max<uint64_t>(description.dedicatedVideoMemory, memory.memoryHeaps[i].size);
        }
    }
    for (uint32_t i = 0; i < memory.memoryTypeCount; i++) {
        const VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
        if ((flags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) && (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) {
            hostVisibleDeviceLocal = true;
        }
    }

    capabilities.geometryShader = features2.features.geometryShader;
    capabilities.raytracing = raytracingEnabled;
    capabilities.raytracingStateUpdate = false;
    capabilities.sampleLocations = sampleLocationProperties.sampleLocationSampleCounts != 0;
    capabilities.regionResolve = true;
    capabilities.programmableSamplePositions = false;
    capabilities.descriptorIndexing = indexingEnabled;
    capabilities.scalarBlockLayout = scalarEnabled;
    capabilities.bufferDeviceAddress = addressEnabled;
    capabilities.samplerMirrorOnce = has("VK_KHR_sampler_mirror_clamp_to_edge");
    capabilities.presentWait = presentWaitEnabled;
    capabilities.displayTiming = has("VK_GOOGLE_display_timing");
    capabilities.maxTextureSize = physicalDeviceProperties.limits.maxImageDimension2D;
    capabilities.preferHDR = description.dedicatedVideoMemory > 0x20000000ull;
    capabilities.reservedFlagA = true;
    capabilities.reservedFlagB = true;
    capabilities.uma = description.type == RenderDeviceType::INTEGRATED && hostVisibleDeviceLocal;
    capabilities.gpuUploadHeap = capabilities.uma;
    capabilities.reservedFlagC = true;
    loadStoreOpNoneSupported = has("VK_EXT_load_store_op_none");

    if (!nullDescriptorSupported) {
        nullBuffer = createBuffer({16, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX, false});
    }
}

VulkanDevice::~VulkanDevice() { release(); }

void VulkanDevice::release() {
    nullBuffer.reset();
    allocator.reset();
    if (device != VK_NULL_HANDLE) {
        vkDestroyDevice(device, nullptr);
        device = VK_NULL_HANDLE;
    }
    queueFamilies.clear();
}

uint32_t VulkanDevice::familyOf(RenderCommandListType type) const {
    switch (type) {
    case RenderCommandListType::COPY: return queueFamilyIndices[2];
    case RenderCommandListType::COMPUTE: return queueFamilyIndices[1];
    default: return queueFamilyIndices[0];
    }
}

uint32_t VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
    const VkPhysicalDeviceLimits& limits = physicalDeviceProperties.limits;
    switch (format) {
    case RenderFormat::D32_FLOAT:
    case RenderFormat::D32_FLOAT_S8_UINT:
    case RenderFormat::D16_UNORM: return limits.framebufferDepthSampleCounts;
    default: return limits.framebufferColorSampleCounts;
    }
}

} // namespace keel
