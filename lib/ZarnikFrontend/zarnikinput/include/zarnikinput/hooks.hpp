#pragma once
// The calls the input layer makes upward, into the UI framework and the settings, which sit
// above this library and fill the table at set-up. An empty hook does what the program does
// without a UI: a quit request ends the program, events are dropped, nothing captures input,
// the mouse mode is left alone and the stick deadzone is 5 %.
//
// Set-up runs on the main thread before the event pump and the game start; each filler reads
// the table, sets its own hooks and stores it back. The hooks are then read from the main
// thread (event handling), the game thread (deadzone) and the UI's present thread.
#include <SDL2/SDL_events.h>

#include <filesystem>
#include <vector>

namespace zarnik::input {

struct InputHooks {
    // Copies an event into the UI's event queue (zarnikui::queue_sdl_event); never blocks.
    void (*forward_event)(const SDL_Event& event) = nullptr;
    // Opens the "Are you sure you want to quit?" prompt (zarnikui::open_quit_game_prompt).
    void (*open_quit_prompt)() = nullptr;
    // Puts the UI into mouse input mode (zarnikui::switch_to_mouse_input).
    void (*switch_to_mouse_input)() = nullptr;
    // The UI's mouse-input flag (zarnikui::is_mouse_input_active): the system pointer shows
    // while it is true.
    bool (*is_mouse_input_active)() = nullptr;
    // Whether a shown UI context takes controller and keyboard input
    // (zarnikui::is_any_context_capturing_input).
    bool (*is_any_context_capturing_input)() = nullptr;
    // Flips windowed and fullscreen (zarnikui::config::toggle_fullscreen).
    void (*toggle_fullscreen)() = nullptr;
    // Installs dropped files as mods (zarnikui::drop_files); the paths are UTF-8 filesystem
    // paths in drop order.
    void (*drop_files)(const std::vector<std::filesystem::path>& paths) = nullptr;
    // Refreshes the mod menu (zarnikui::ModMenu::queue_refresh), once after the game started.
    void (*refresh_mod_menu)() = nullptr;
    // Hides the assign-players dialog (zarnikui::close_assign_players_modal).
    void (*close_assign_players_modal)() = nullptr;
    // The general setting "joystick_deadzone" in percent
    // (zarnikui::config::get_joystick_deadzone); may throw while the setting does not exist.
    double (*get_joystick_deadzone)() = nullptr;
};

// The stick deadzone, in percent, without a settings hook.
inline constexpr double default_joystick_deadzone = 5.0;

InputHooks get_input_hooks();
void set_input_hooks(const InputHooks& hooks);

} // namespace zarnik::input
