#pragma once
// The renderer as the runtime sees it. The runtime does not draw: its Gfx Thread drives one
// RendererContext, made by the host's factory, and keeps the user's GraphicsConfig.
#include <cstdint>
#include <memory>
#include <string>

#include "ozarur/callbacks.hpp"

namespace ozarur::renderer {

enum class StartupError : uint32_t {
    none = 0,
    library_load_failed = 1,
    api_not_supported = 2,
    api_init_failed = 3,
    no_compatible_device = 4,
};

// Graphics API numbers; their display names are "Auto", "D3D12", "Vulkan", "Metal".
enum class GraphicsApi : uint32_t { automatic = 0, d3d12 = 1, vulkan = 2, metal = 3 };

class GraphicsConfig {
public:
    virtual ~GraphicsConfig() = default;
    bool developer_mode = false;
    int32_t res_option = 0;
    int32_t wm_option = 0;
    int32_t hr_option = 0;
    int32_t api_option = 0;
    int32_t ar_option = 0;
    int32_t msaa_option = 0;
    int32_t rr_option = 0;
    int32_t hpfb_option = 0;
    int32_t rr_manual_value = 0;
    int32_t ds_option = 0;
};

// Owned and used by the Gfx Thread alone. The order of the virtual operations is fixed.
class RendererContext {
public:
    virtual ~RendererContext() = default;
    virtual bool is_ready() const = 0;
    virtual uint32_t startup_error() const = 0;
    virtual uint32_t active_graphics_api() const = 0;
    virtual bool apply_config(const GraphicsConfig& old_config, const GraphicsConfig& new_config) = 0;
    virtual void switch_present_mode() = 0;
    virtual void process_graphics_task(const OSTask& task) = 0;
    virtual void present_placeholder_frame(uint32_t framebuffer_address) = 0;
    virtual void present_vi_frame() = 0;
    virtual void stop_renderer() = 0;
    virtual void service() = 0;
    virtual uint32_t presentation_flags() const = 0;
    virtual float resolution_scale() const = 0;
};

// The renderer through the host's factory, on the Gfx Thread. With no factory registered this
// shows "[Error] The mandatory render callback `create_render_context` was not registered"
// and ends the program.
std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode);

// The host's name for a graphics API when it registered one; else "Auto", "D3D12", "Vulkan",
// "Metal", or "[Unknown graphics API]".
std::string graphics_api_display_name(uint32_t api);

// The user's graphics settings, behind the graphics-configuration lock; readers get copies.
// Setting queues an update for the Gfx Thread, which offers the latest record to the context.
GraphicsConfig get_graphics_config();
void set_graphics_config(const GraphicsConfig& config);

} // namespace ozarur::renderer
