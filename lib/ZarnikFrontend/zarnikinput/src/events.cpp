#include "zarnikinput/events.hpp"

#include <SDL2/SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ozarur/runtime_state.hpp"
#include "zarnikinput/hooks.hpp"
#include "zarnikinput/players.hpp"

namespace zarnik::input {

namespace {

// Taken after the game's controller mutex, never before it; nothing is called under it.
struct ControllerRegistry {
    std::mutex mutex;
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers;
};

ControllerRegistry& registry() {
    static ControllerRegistry* instance = new ControllerRegistry();  // outlives every reader thread
    return *instance;
}

// Main thread only.
struct EventState {
    bool exit_latched = false;
    bool game_started_seen = false;
    std::vector<std::filesystem::path> dropped_files;
};

EventState& event_state() {
    static EventState instance;
    return instance;
}

void forward(const InputHooks& hooks, const SDL_Event& event) {
    if (hooks.forward_event != nullptr && !is_input_capture_active()) {
        hooks.forward_event(event);
    }
}

// Returns true when the request ends the program.
bool handle_quit(const InputHooks& hooks) {
    if (ozarur::is_game_started() && hooks.open_quit_prompt != nullptr) {
        hooks.open_quit_prompt();
        if (hooks.switch_to_mouse_input != nullptr) hooks.switch_to_mouse_input();
        return false;
    }
    // Before a game, or with no prompt to ask, the request ends the program.
    ozarur::request_exit();
    return true;
}

void handle_key_down(const InputHooks& hooks, const SDL_Event& event) {
    const SDL_KeyboardEvent& key = event.key;
    // A held key repeats only into a menu that has the input.
    if (key.repeat != 0 && !is_ui_capturing_input()) {
        return;
    }
    bool alt_enter = key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & (KMOD_LALT | KMOD_RALT)) != 0;
    if (key.keysym.scancode == SDL_SCANCODE_F11 || alt_enter) {
        if (hooks.toggle_fullscreen != nullptr) hooks.toggle_fullscreen();
    }
    if (!alt_enter) {
        forward(hooks, event);
    }
}

void handle_controller_added(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    std::printf("Controller added: %d\n", device_index);
    if (controller != nullptr) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        std::printf("  Instance ID: %d\n", int(SDL_JoystickInstanceID(joystick)));
        const char* path = SDL_JoystickPath(joystick);
        std::printf("  Path: %s\n", path != nullptr ? path : "");
        register_controller(controller);
    }
    std::fflush(stdout);
}

} // namespace

void poll_sdl_events() {
    EventState& state = event_state();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (state.exit_latched) {
            break;  // the event just taken is dropped
        }
        state.exit_latched = handle_sdl_event(event);
        if (bool (*mouse_active)() = get_input_hooks().is_mouse_input_active) {
            SDL_ShowCursor(mouse_active() ? SDL_ENABLE : SDL_DISABLE);
        }
    }
    if (!state.game_started_seen && ozarur::is_game_started()) {
        state.game_started_seen = true;
        if (void (*refresh)() = get_input_hooks().refresh_mod_menu) refresh();
    }
}

bool handle_sdl_event(const SDL_Event& event) {
    InputHooks hooks = get_input_hooks();
    EventState& state = event_state();
    switch (event.type) {
    case SDL_QUIT:
        if (handle_quit(hooks)) {
            return true;
        }
        break;
    case SDL_KEYDOWN:
        handle_key_down(hooks, event);
        break;
    case SDL_CONTROLLERBUTTONUP:
        // Always, so that a menu never sees a button stuck down.
        if (hooks.forward_event != nullptr) hooks.forward_event(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        handle_controller_added(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::printf("Controller removed: %d\n", int(event.cdevice.which));
        std::fflush(stdout);
        unregister_controller(event.cdevice.which);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        break;
    case SDL_DROPBEGIN:
        state.dropped_files.clear();
        break;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            state.dropped_files.emplace_back(std::u8string(reinterpret_cast<const char8_t*>(event.drop.file)));
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE:
        // The list is kept until the next drop begins.
        if (hooks.drop_files != nullptr) hooks.drop_files(state.dropped_files);
        break;
    default:
        forward(hooks, event);
        break;
    }
    zarnikui::process_player_assignment_event(event);
    return false;
}

SDL_GameController* get_controller_by_instance_id(SDL_JoystickID instance_id) {
    ControllerRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.controllers.find(instance_id);
    return found != r.controllers.end() ? found->second : nullptr;
}

void register_controller(SDL_GameController* controller) {
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    ControllerRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.controllers[id] = controller;
}

void unregister_controller(SDL_JoystickID instance_id) {
    ControllerRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.controllers.erase(instance_id);
}

bool is_ui_capturing_input() {
    bool (*capturing)() = get_input_hooks().is_any_context_capturing_input;
    return capturing != nullptr && capturing();
}

namespace {
std::atomic<bool (*)()> binding_capture_query{nullptr};
}

void set_binding_capture_query(bool (*query)()) { binding_capture_query.store(query); }

bool is_input_capture_active() {
    bool (*binding_capture)() = binding_capture_query.load();
    return zarnikui::is_player_assignment_incomplete() || (binding_capture != nullptr && binding_capture());
}

float apply_joystick_deadzone(float x, float y, float* out_x, float* out_y) {
    double (*setting)() = get_input_hooks().get_joystick_deadzone;
    float deadzone = float((setting != nullptr ? setting() : default_joystick_deadzone) / 100.0);
    auto apply = [deadzone](float v) {
        if (deadzone > std::fabs(v) || deadzone >= 1.0f) {
            return 0.0f;  // at 100 % nothing is left to rescale: (1 - 1) / (1 - 1)
        }
        return v > 0.0f ? (v - deadzone) / (1.0f - deadzone) : (v + deadzone) / (1.0f - deadzone);
    };
    *out_x = apply(x);
    *out_y = apply(y);
    return deadzone;
}

void reset_sdl_event_state_for_tests() {
    event_state() = {};
    ControllerRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.controllers.clear();
}

} // namespace zarnik::input
