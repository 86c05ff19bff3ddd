#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include "window_surface.hpp"

namespace keel::platform {

const std::vector<const char*>& surfaceInstanceExtensions() {
    static const std::vector<const char*> names = {"VK_KHR_xlib_surface", "VK_KHR_xcb_surface",
                                                   "VK_KHR_wayland_surface"};
    return names;
}

VkResult createWindowSurface(VkInstance instance, RenderWindow window, VkSurfaceKHR* surface) {
    *surface = VK_NULL_HANDLE;
    if (window == nullptr) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // SDL picks the surface extension of its video driver (X11 or Wayland).
    if (SDL_Vulkan_CreateSurface(window, instance, surface) != SDL_TRUE) {
        *surface = VK_NULL_HANDLE;
        return VK_ERROR_SURFACE_LOST_KHR;
    }
    return VK_SUCCESS;
}

void windowClientSize(RenderWindow window, uint32_t* width, uint32_t* height) {
    *width = 0;
    *height = 0;
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) {
        return;
    }
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(window, &w, &h);
    *width = uint32_t(w > 0 ? w : 0);
    *height = uint32_t(h > 0 ? h : 0);
}

} // namespace keel::platform
