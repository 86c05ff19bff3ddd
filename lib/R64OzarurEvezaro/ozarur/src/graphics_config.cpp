// The renderer factory, graphics API names and the current graphics settings.
#include <mutex>

#include "event_threads.hpp"
#include "ozarur/error.hpp"
#include "ozarur/profile_hooks.hpp"
#include "ozarur/renderer.hpp"

namespace ozarur {

std::atomic<ProfileHook*> gfx_task_profile_hook{nullptr};
std::atomic<ProfileHook*> present_profile_hook{nullptr};

} // namespace ozarur

namespace ozarur::renderer {

namespace {

struct GraphicsSettings {
    std::mutex lock;  // the graphics-configuration lock
    GraphicsConfig current;
};
GraphicsSettings g_settings;

} // namespace

std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode) {
    auto factory = callbacks().renderer.create_render_context;
    if (factory == nullptr) {
        show_error_message("[Error] The mandatory render callback `create_render_context` was not registered");
        OZARUR_FATAL_EXIT(1);
    }
    std::unique_ptr<RendererContext> context;
    factory(context, rdram, window, developer_mode);
    return context;
}

std::string graphics_api_display_name(uint32_t api) {
    if (auto name = callbacks().renderer.get_graphics_api_name) {
        std::string text;
        name(text, api);
        return text;
    }
    switch (api) {
        case 0: return "Auto";
        case 1: return "D3D12";
        case 2: return "Vulkan";
        case 3: return "Metal";
        default: return "[Unknown graphics API]";
    }
}

GraphicsConfig get_graphics_config() {
    std::lock_guard lock(g_settings.lock);
    return g_settings.current;
}

void set_graphics_config(const GraphicsConfig& config) {
    std::lock_guard lock(g_settings.lock);
    g_settings.current = config;
    events_state().gfx_actions.enqueue(UpdateConfigAction{});
}

} // namespace ozarur::renderer
