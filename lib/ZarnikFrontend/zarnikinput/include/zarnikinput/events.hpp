#pragma once
// SDL event handling and the controller registry.
//
// The host's event pump calls `poll_sdl_events` on the main thread about once a millisecond,
// holding the controller mutex of the game's input layer (taken before the registry mutex,
// never after). The handler acts on the program-level events itself (quit, the fullscreen
// keys, controllers connected and removed, dropped files), forwards the others to the UI
// through the hook table and lets the player assignment see every event.
//
// The handler is the only place that opens game controllers. Their handles are kept in the
// registry and never closed, so a handle looked up on any thread stays valid for the rest of
// the run, even after its controller was removed.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_joystick.h>

namespace zarnik::input {

// ---- The pump (main thread) ----

// Drains SDL's event queue through `handle_sdl_event`. Once a quit before any game has been
// handled, every later call takes at most one event and drops it. On the first call after the
// game was started it refreshes the mod menu.
void poll_sdl_events();
// Handles one event; true only when the program was asked to end before a game was started.
bool handle_sdl_event(const SDL_Event& event);

// ---- Controller registry (any thread) ----

// The open controller with this joystick instance id, or null. The lock is released before
// returning; the handle stays valid for the rest of the run.
SDL_GameController* get_controller_by_instance_id(SDL_JoystickID instance_id);
void register_controller(SDL_GameController* controller);
// Forgets the id (an unknown id changes nothing); the handle is not closed.
void unregister_controller(SDL_JoystickID instance_id);

// ---- Queries of the game's input layer and the UI ----

// A shown UI context takes controller and keyboard input (false without a UI).
bool is_ui_capturing_input();
// Raw input capture runs: a player assignment still waiting for players, or a binding capture
// of the game's input layer. The UI then gets no input events but controller button releases.
bool is_input_capture_active();
// How the game's input layer tells whether a binding capture runs (any thread); null: none.
void set_binding_capture_query(bool (*query)());

// Applies the stick deadzone (the setting in percent; 5 without a settings hook) to both axes:
// a value inside it gives 0, the rest is rescaled to reach 1 at full deflection. Returns the
// deadzone as a fraction. A deadzone of 100 % or more gives 0 on both axes.
float apply_joystick_deadzone(float x, float y, float* out_x, float* out_y);

// Empties the registry and clears the latches and the dropped-file list (tests only: the
// exit latch is otherwise never cleared).
void reset_sdl_event_state_for_tests();

} // namespace zarnik::input
