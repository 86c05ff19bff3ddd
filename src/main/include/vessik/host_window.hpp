#pragma once
// The host's graphics shell: SDL's video and input side, the program's single window, and the
// event pump that the runtime's main loop calls every millisecond. All of it runs on the main
// thread.
#include <optional>
#include <utility>

#include "ozarur/callbacks.hpp"

struct SDL_Window;

namespace vessik {

inline constexpr int default_window_width = 1600;
inline constexpr int default_window_height = 900;

// The runtime's GfxCallbacks.
void* create_gfx_sdl();
ozarur::WindowHandle create_window_sdl(void* gfx_data);
void pump_host_events(void* gfx_data);

// The window, once made (the UI reads it for pickers, boxes and its drawable size).
SDL_Window* main_window();

// VESSIK_TEST_WINDOW's "%dx%d", at least 320 x 240; anything else gives nothing.
std::optional<std::pair<int, int>> parse_test_window_size(const char* value);

// While the game runs and the settings modal is not shown, the first queued Escape press that is
// not a repeat becomes one press and release of mouse button 5 (the UI's "back"); the key
// events stay queued. Returns whether a pair was pushed.
bool push_escape_as_back_button();

// Whether the settings modal is shown; the UI installs its query (none: never shown).
void set_settings_modal_query(bool (*query)());

// Work that the pump does once per call after the events (the launcher's frame until the UI
// drives it).
void set_pump_frame_hook(void (*hook)());

} // namespace vessik
