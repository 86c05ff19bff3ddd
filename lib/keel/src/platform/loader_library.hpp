#pragma once
// Opening the system's Vulkan loader at run time (dlopen on this platform).
namespace keel::platform {

// The loader's file name: "libvulkan.so.1", or VESSIK_VULKAN_LOADER when set.
const char* vulkanLoaderName();
void* openLibrary(const char* name);
void* findSymbol(void* library, const char* name);

} // namespace keel::platform
