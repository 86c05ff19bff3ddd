#pragma once
// The Steam Controller input filter: while a Steam Controller is connected, the keys and clicks
// that Steam types for it are swallowed before the program sees them. Real keyboard and mouse
// input passes untouched.
//
// On Linux the window's raw input comes from XInput2 raw events on a connection of our own: each
// names its source device, and key and button events from Valve's devices (USB vendor 0x28DE,
// the "Device Product ID" property) are counted. SDL's matching events are swallowed as many
// times, from the one SDL event filter the program installs (`vessik::touch::event_filter`;
// SDL keeps only one), which calls `take_injected_event`. Without X11 the registration fails.
//
// Threads: the poll sets the connected flag (an atomic); the counts sit behind the filter's
// mutex, since SDL also calls the event filter from threads that push events.
#include <SDL2/SDL_events.h>

#include <cstdint>

namespace vessik::input {

// Called once with the game window's native handle, right after the window exists.
void register_steam_controller_raw_input(void* native_window);
// The poll's verdict at every poll; the connected line is printed on each change to true.
void set_steam_controller_connected(bool connected);

// A raw key or button event: an X key code (evdev code + 8) or an X button (1 left, 2 middle,
// 3 right, 8 and 9 the extra buttons).
enum class RawInputKind { key_down, key_up, button_down, button_up };
struct RawInputEvent {
    RawInputKind kind = RawInputKind::key_down;
    uint32_t detail = 0;
    bool from_valve = false;
};
// Counts the event while a Steam Controller is connected and the event came from a Valve device;
// every count stops at 4.
void count_raw_input(const RawInputEvent& event);
// True when the event matches a counted one (one count is used up): the filter drops it. Losing
// the window's focus clears every count. Reads the pending raw events first.
bool take_injected_event(const SDL_Event& event);
// The SDL scan code of an evdev key code, 0 for one it does not know.
int scancode_of_evdev(uint32_t code);
void reset_steam_filter_for_tests();

} // namespace vessik::input
