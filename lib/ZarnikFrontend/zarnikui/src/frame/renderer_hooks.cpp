// The three hooks the renderer calls, on its present thread: set-up once the device exists (or
// without one, for frames drawn in host memory), one frame per presented frame, and shut-down.
// They join the frame (frame.hpp) to the render interface on the renderer's device.
#include "zarnikui/frame/renderer_hooks.hpp"

#include <memory>

#include "keel/render_interface.hpp"
#include "zarnikinput/hooks.hpp"
#include "zarnikui/config/settings.hpp"
#include "zarnikui/files/drop_files.hpp"
#include "zarnikui/frame/frame.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/launcher/assign_players_modal.hpp"
#include "zarnikui/mod_ui/mod_menu.hpp"
#include "zarnikui/mod_ui/prompt.hpp"
#include "zarnikui/render/render_interface.hpp"

namespace zarnikui {

namespace {

// Made at the first set-up and kept for the run: images queued before a set-up wait in it.
RmlRenderInterface_Prism& render_interface() {
    static RmlRenderInterface_Prism instance;
    return instance;
}

constexpr int32_t fallback_width = 1600;
constexpr int32_t fallback_height = 900;

} // namespace

void init_ui_renderer(keel::RenderInterface* render, keel::RenderDevice* device) {
    RmlRenderInterface_Prism& ui_render = render_interface();
    ui_render.init(render, device);
    set_image_handlers({
        [](const std::string& name, std::vector<uint8_t> bytes) {
            render_interface().queue_image_from_bytes_file(name, bytes);
        },
        [](const std::string& name, std::vector<uint8_t> bytes, int32_t width, int32_t height) {
            render_interface().queue_image_from_bytes_rgba32(name, bytes, width, height);
        },
        [](const std::string& name) { return render_interface().release_image(name); },
    });
    int32_t width = 0, height = 0;
    get_window_size_in_pixels(&width, &height);
    if (width <= 0 || height <= 0) {
        width = fallback_width;
        height = fallback_height;
    }
    set_up_ui(ui_render.get_rml_interface(), nullptr, {width, height});
}

void draw_ui_frame(keel::RenderCommandList* command_list, keel::RenderFramebuffer* framebuffer) {
    UiFrameTarget target;
    target.width = static_cast<int32_t>(framebuffer->getWidth());
    target.height = static_cast<int32_t>(framebuffer->getHeight());
    target.start = [&] { render_interface().start(command_list, target.width, target.height); };
    target.end = [&] { render_interface().end(command_list, framebuffer); };
    run_ui_frame(target);
}

void deinit_ui_renderer() {
    shut_down_ui();
    render_interface().reset();
}

void install_ui_input_hooks() {
    zarnik::input::InputHooks hooks = zarnik::input::get_input_hooks();
    hooks.forward_event = queue_sdl_event;
    hooks.open_quit_prompt = open_quit_game_prompt;
    hooks.switch_to_mouse_input = activate_mouse_mode;
    hooks.is_mouse_input_active = is_mouse_mode_active;
    hooks.is_any_context_capturing_input = is_any_context_capturing_input;
    hooks.drop_files = drop_files;
    hooks.refresh_mod_menu = [] { ModMenu::set_refresh_pending(true); };
    hooks.close_assign_players_modal = close_assign_players_modal;
    hooks.get_joystick_deadzone = config::get_joystick_deadzone;
    zarnik::input::set_input_hooks(hooks);
}

} // namespace zarnikui
