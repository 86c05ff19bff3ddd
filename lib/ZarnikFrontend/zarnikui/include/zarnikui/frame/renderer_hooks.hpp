#pragma once
// The UI's side of the renderer: the hooks the renderer's present thread calls (the program
// registers them with the renderer before it starts), and the hooks the input layer calls on
// the main thread (forwarded events, the quit prompt, dropped files and the rest).
namespace keel {
struct RenderInterface;
struct RenderDevice;
struct RenderCommandList;
struct RenderFramebuffer;
} // namespace keel

namespace zarnikui {

// Set-up: the render interface on the device (on the CPU when both are null), then the UI on
// it at the window's size in pixels. Throws when no primary font was registered.
void init_ui_renderer(keel::RenderInterface* render, keel::RenderDevice* device);
// One UI frame drawn over the framebuffer (a keel::MemoryFramebuffer when the list is null).
void draw_ui_frame(keel::RenderCommandList* command_list, keel::RenderFramebuffer* framebuffer);
void deinit_ui_renderer();

// Fills the input layer's hook table with the UI's entry points (start-up, main thread).
void install_ui_input_hooks();

} // namespace zarnikui
