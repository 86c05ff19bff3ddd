#pragma once
// The window side of a swap chain: surface creation and the drawable size of a native window
// (an SDL window here; Win32 client rectangles elsewhere).
#include <volk.h>

#include <cstdint>
#include <vector>

#include "keel/render_records.hpp"

namespace keel::platform {

// Instance extensions that may create window surfaces here; each is enabled when available.
const std::vector<const char*>& surfaceInstanceExtensions();

VkResult createWindowSurface(VkInstance instance, RenderWindow window, VkSurfaceKHR* surface);

// Drawable size in pixels; 0 x 0 for a minimised or missing window.
void windowClientSize(RenderWindow window, uint32_t* width, uint32_t* height);

} // namespace keel::platform
