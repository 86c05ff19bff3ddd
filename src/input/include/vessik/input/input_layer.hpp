#pragma once
// The input layer as the host shell and the runtime's controller routines use it.
//
// Threads: the host's event pump holds `input_mutex` while it runs the runtime library's event
// handling (zarnik::input::poll_sdl_events) on the main thread; `poll_input` and
// `get_port_input` on the game thread that reads the controllers; the flags are atomics that
// any thread may set.
#include <cstdint>
#include <mutex>

namespace zarnik::input {

std::mutex& input_mutex();

// Samples the keyboard for port 0 before the game reads the controllers.
void poll_input();
// The port's N64 button mask and stick (-1..1); whether the port has input.
bool get_port_input(int port, uint16_t* buttons, float* x, float* y);
bool is_port_local(int port);
void set_rumble(int port, bool on);

// Scripted input (the host shell's input script).
void set_scripted_input_enabled(bool on);
bool scripted_input_enabled();
void set_script_port_active(int port);  // ports 1..3; others ignored
bool script_port_active(int port);
// Notes A (first flag) and B (second flag) held by the script on port 0..3.
void note_scripted_buttons(int port, uint16_t buttons);
float scripted_button_flag(int port, int which);

void set_debug_rumble_enabled(bool on);
bool debug_rumble_enabled();

} // namespace zarnik::input

namespace vessik::input {
// Port 0 always; others once a controller is assigned (none yet).
bool is_player_port_active(int port);
// Only a Windows raw-input filter needs the window; nothing to do here.
void register_steam_controller_raw_input(void* native_window);
} // namespace vessik::input

namespace vessik::rumble {
void frame_step();
}
namespace vessik::vpad {
void frame_step();
}
namespace vessik::touch {
bool is_touch_active();
void update_touch_overlay();
} // namespace vessik::touch
