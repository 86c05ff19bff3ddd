#include "loader_library.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace keel::platform {

const char* vulkanLoaderName() {
    const char* name = std::getenv("VESSIK_VULKAN_LOADER");
    return (name != nullptr && name[0] != '\0') ? name : "libvulkan.so.1";
}

void* openLibrary(const char* name) {
    // The loader stays loaded for the life of the program, as drivers expect.
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

} // namespace keel::platform
