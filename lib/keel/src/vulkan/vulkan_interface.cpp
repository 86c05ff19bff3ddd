#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "keel/keel.hpp"
#include "keel/vulkan_diagnostics.hpp"
#include "platform/loader_library.hpp"
#include "platform/window_surface.hpp"
#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

namespace {

const std::vector<std::string> requiredInstanceExtensions = {"VK_KHR_surface"};

std::atomic<uint32_t> validationErrors{0};
std::atomic<bool> validationActive{false};

bool validationRequested() {
    const char* value = std::getenv("VESSIK_VULKAN_VALIDATION");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        validationErrors++;
        std::fprintf(stderr, "[gpu] validation: %s\n", data->pMessage != nullptr ? data->pMessage : "");
    }
    return VK_FALSE;
}

// Opens the loader for every new interface (the library is reference-counted and never
// closed); the global entry points are the same each time.
bool loadVulkan() {
    void* library = platform::openLibrary(platform::vulkanLoaderName());
    if (library == nullptr) {
        return false;
    }
    auto getInstanceProcAddr =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(platform::findSymbol(library, "vkGetInstanceProcAddr"));
    if (getInstanceProcAddr == nullptr) {
        return false;
    }
    volkInitializeCustom(getInstanceProcAddr);
    return true;
}

} // namespace

uint32_t vulkanValidationErrorCount() { return validationErrors.load(); }
bool vulkanValidationActive() { return validationActive.load(); }

VulkanInterface::VulkanInterface() {
    appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    appInfo.pApplicationName = "keel";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "keel";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.apiVersion = VK_API_VERSION_1_2;

    if (!loadVulkan()) {
        reportVulkanFailure("volkInitialize", VK_ERROR_INITIALIZATION_FAILED);
        return;
    }

    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());

    std::vector<std::string> availableNames;
    std::vector<const char*> enabled;
    for (const std::string& name : requiredInstanceExtensions) {
        enabled.push_back(name.c_str());
    }
    bool debugUtils = false;
    for (const VkExtensionProperties& extension : available) {
        availableNames.emplace_back(extension.extensionName);
        for (const char* optional : platform::surfaceInstanceExtensions()) {
            if (std::strcmp(optional, extension.extensionName) == 0) {
                enabled.push_back(optional);
            }
        }
        if (std::strcmp(extension.extensionName, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) == 0) {
            debugUtils = true;
        }
    }
    if (!rules::requiredExtensionsPresent(requiredInstanceExtensions, availableNames, "instance")) {
        return;
    }

    std::vector<const char*> layers;
    const bool validate = validationRequested();
    if (validate) {
        uint32_t layerCount = 0;
        vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layerList(layerCount);
        vkEnumerateInstanceLayerProperties(&layerCount, layerList.data());
        for (const VkLayerProperties& layer : layerList) {
            if (std::strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0) {
                layers.push_back("VK_LAYER_KHRONOS_validation");
            }
        }
        if (layers.empty()) {
            std::fprintf(stdout, "[gpu] The validation layer is not installed.\n");
        }
        if (debugUtils) {
            enabled.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        }
    }

    VkInstanceCreateInfo createInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledLayerCount = uint32_t(layers.size());
    createInfo.ppEnabledLayerNames = layers.data();
    createInfo.enabledExtensionCount = uint32_t(enabled.size());
    createInfo.ppEnabledExtensionNames = enabled.data();
    VkResult result = vkCreateInstance(&createInfo, nullptr, &instance);
    if (result != VK_SUCCESS) {
        instance = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateInstance", result);
        return;
    }
    volkLoadInstance(instance);

    if (validate && debugUtils && !layers.empty()) {
        VkDebugUtilsMessengerCreateInfoEXT messengerInfo{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        messengerInfo.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
        messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
        messengerInfo.pfnUserCallback = onValidationMessage;
        if (vkCreateDebugUtilsMessengerEXT(instance, &messengerInfo, nullptr, &messenger) == VK_SUCCESS) {
            validationActive = true;
        }
    }

    capabilities.shaderFormat = RenderShaderFormat::SPIRV;
    uint32_t deviceCount = 0;
    vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    std::vector<VkPhysicalDevice> devices(deviceCount);
    vkEnumeratePhysicalDevices(instance, &deviceCount, devices.data());
    for (VkPhysicalDevice physicalDevice : devices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        if (properties.deviceType <= VK_PHYSICAL_DEVICE_TYPE_CPU) {
            deviceNames.emplace_back(properties.deviceName);
        }
    }
}

VulkanInterface::~VulkanInterface() {
    if (instance == VK_NULL_HANDLE) {
        return;
    }
    if (messenger != VK_NULL_HANDLE) {
        vkDestroyDebugUtilsMessengerEXT(instance, messenger, nullptr);
    }
    vkDestroyInstance(instance, nullptr);
}

std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string& preferredDeviceName) {
    auto device = std::make_unique<VulkanDevice>(this, preferredDeviceName);
    if (device->device == VK_NULL_HANDLE) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderInterface> makeVulkanBackend() {
    auto renderInterface = std::make_unique<VulkanInterface>();
    if (renderInterface->instance == VK_NULL_HANDLE) {
        return nullptr;
    }
    return renderInterface;
}

} // namespace keel
