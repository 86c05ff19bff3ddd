#pragma once
// Diagnostics of the Vulkan back end. With VESSIK_VULKAN_VALIDATION set (to anything but "0")
// the interface enables the Khronos validation layer when it is installed and counts every
// error it reports; tests fail when the count grows.
#include <cstdint>

namespace keel {

uint32_t vulkanValidationErrorCount();
bool vulkanValidationActive();

} // namespace keel
