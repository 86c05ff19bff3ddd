#pragma once
// SDL with its dummy drivers and the game-controller subsystem, virtual pads that the event
// handler sees connect, and a hook table that records every upward call. Each test starts
// from an empty registry, profile store and assignment and leaves them so.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ozarur/runtime_state.hpp"
#include "zarnikinput/controller_identity.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/hooks.hpp"
#include "zarnikinput/players.hpp"
#include "zarnikinput/profiles.hpp"

namespace zarnik::input::testing {

struct HookLog {
    std::vector<SDL_Event> forwarded;
    int quit_prompts = 0;
    int mouse_switches = 0;
    int fullscreen_toggles = 0;
    std::vector<std::vector<std::filesystem::path>> drops;
    int mod_menu_refreshes = 0;
    int dialog_closes = 0;
    bool capturing = false;
    double deadzone_percent = 5.0;
};

inline HookLog& hook_log() {
    static HookLog log;
    return log;
}

inline InputHooks recording_hooks() {
    InputHooks hooks;
    hooks.forward_event = [](const SDL_Event& event) { hook_log().forwarded.push_back(event); };
    hooks.open_quit_prompt = [] { hook_log().quit_prompts++; };
    hooks.switch_to_mouse_input = [] { hook_log().mouse_switches++; };
    hooks.is_mouse_input_active = [] { return false; };
    hooks.is_any_context_capturing_input = [] { return hook_log().capturing; };
    hooks.toggle_fullscreen = [] { hook_log().fullscreen_toggles++; };
    hooks.drop_files = [](const std::vector<std::filesystem::path>& paths) { hook_log().drops.push_back(paths); };
    hooks.refresh_mod_menu = [] { hook_log().mod_menu_refreshes++; };
    hooks.close_assign_players_modal = [] { hook_log().dialog_closes++; };
    hooks.get_joystick_deadzone = [] { return hook_log().deadzone_percent; };
    return hooks;
}

inline void reset_input_state() {
    reset_sdl_event_state_for_tests();
    zarnikui::reset_player_assignment_for_tests();
    reset_input_profiles_for_tests();
    reset_controller_assignments_for_tests();
    set_single_player_mode(false);
    set_input_hooks({});
    hook_log() = {};
    ozarur::reset_runtime_state_for_tests();
}

struct VirtualPad {
    int device_index = -1;
    SDL_JoystickID instance_id = -1;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_input_state();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        reset_input_state();
    }

    // A pad of the game-controller type; `vendor` and `product` give it a model.
    static VirtualPad attach_pad(const char* name, uint16_t vendor = 0, uint16_t product = 0) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = 15;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        VirtualPad pad;
        pad.device_index = SDL_JoystickAttachVirtualEx(&desc);
        pad.instance_id = SDL_JoystickGetDeviceInstanceID(pad.device_index);
        return pad;
    }

    // Presses and releases a button of a pad the handler has registered, through SDL's event
    // queue and the pump.
    static void press_button(const VirtualPad& pad, SDL_GameControllerButton button) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(get_controller_by_instance_id(pad.instance_id));
        ASSERT_NE(joystick, nullptr);
        SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
        poll_sdl_events();
        SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
        poll_sdl_events();
    }

    static SDL_Event key_down(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        return event;
    }

    static void push_key(SDL_Scancode scancode) {
        SDL_Event event = key_down(scancode);
        SDL_PushEvent(&event);
        poll_sdl_events();
    }

    static std::vector<Uint32> forwarded_types() {
        std::vector<Uint32> types;
        for (const SDL_Event& event : hook_log().forwarded) types.push_back(event.type);
        return types;
    }
};

} // namespace zarnik::input::testing
