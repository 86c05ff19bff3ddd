#include "vessik/input/input_layer.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>

#include "vessik/input/test_inputs.hpp"

namespace zarnik::input {

namespace {

struct KeyBinding {
    SDL_Scancode key;
    uint16_t buttons;
};

// The keyboard's default map for controller 0.
constexpr KeyBinding keyboard_map[] = {
    {SDL_SCANCODE_X, 0x8000},      {SDL_SCANCODE_C, 0x4000},       {SDL_SCANCODE_Z, 0x2000},
    {SDL_SCANCODE_RETURN, 0x1000}, {SDL_SCANCODE_I, 0x0800},       {SDL_SCANCODE_K, 0x0400},
    {SDL_SCANCODE_J, 0x0200},      {SDL_SCANCODE_L, 0x0100},       {SDL_SCANCODE_Q, 0x0020},
    {SDL_SCANCODE_E, 0x0010},      {SDL_SCANCODE_T, 0x0008},       {SDL_SCANCODE_G, 0x0004},
    {SDL_SCANCODE_F, 0x0002},      {SDL_SCANCODE_H, 0x0001},
};

struct InputState {
    std::mutex mutex;
    std::atomic<uint32_t> keyboard_buttons{0};
    std::atomic<int32_t> keyboard_x{0};  // -1, 0, 1
    std::atomic<int32_t> keyboard_y{0};
    std::atomic<bool> scripted{false};
    std::array<std::atomic<bool>, 4> script_ports{};
    std::array<std::array<std::atomic<float>, 2>, 4> scripted_flags{};
    std::atomic<bool> debug_rumble{false};
};

InputState& state() {
    static InputState* s = new InputState();  // outlives every thread that reads it
    return *s;
}

} // namespace

std::mutex& input_mutex() { return state().mutex; }

void poll_input() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    // The test scripts count from the game's first controller read.
    vessik::input::setup_test_inputs();
    const Uint8* sdl_keys = SDL_GetKeyboardState(nullptr);
    auto down = [sdl_keys](SDL_Scancode key) { return sdl_keys[key] != 0 || vessik::input::is_scripted_key_down(key); };
    uint32_t buttons = 0;
    for (const KeyBinding& binding : keyboard_map) {
        if (down(binding.key)) buttons |= binding.buttons;
    }
    InputState& s = state();
    s.keyboard_buttons = buttons;
    s.keyboard_x = int32_t(down(SDL_SCANCODE_RIGHT)) - int32_t(down(SDL_SCANCODE_LEFT));
    s.keyboard_y = int32_t(down(SDL_SCANCODE_UP)) - int32_t(down(SDL_SCANCODE_DOWN));
}

bool get_port_input(int port, uint16_t* buttons, float* x, float* y) {
    if (port != 0) {
        *buttons = 0;
        *x = *y = 0.0f;
        return false;
    }
    InputState& s = state();
    *buttons = uint16_t(s.keyboard_buttons.load());
    *x = float(s.keyboard_x.load());
    *y = float(s.keyboard_y.load());
    return true;
}

bool is_port_local(int port) { return port == 0; }
void set_rumble(int, bool) {}

void set_scripted_input_enabled(bool on) { state().scripted = on; }
bool scripted_input_enabled() { return state().scripted; }

void set_script_port_active(int port) {
    if (port >= 1 && port <= 3) state().script_ports[port] = true;
}
bool script_port_active(int port) { return port >= 0 && port < 4 && state().script_ports[port]; }

void note_scripted_buttons(int port, uint16_t buttons) {
    if (port < 0 || port > 3) return;
    if (buttons & 0x8000) state().scripted_flags[port][0] = 1.0f;
    if (buttons & 0x4000) state().scripted_flags[port][1] = 1.0f;
}
float scripted_button_flag(int port, int which) { return state().scripted_flags[port][which]; }

void set_debug_rumble_enabled(bool on) { state().debug_rumble = on; }
bool debug_rumble_enabled() { return state().debug_rumble; }

} // namespace zarnik::input

namespace vessik::input {
bool is_player_port_active(int port) { return port == 0; }
void register_steam_controller_raw_input(void*) {}
} // namespace vessik::input

namespace vessik::rumble {
void frame_step() {}
}
namespace vessik::vpad {
void frame_step() {
    // Takes the input lock as the full driver will, so the pump and this step never overlap.
    std::lock_guard lock(zarnik::input::input_mutex());
}
} // namespace vessik::vpad
namespace vessik::touch {
bool is_touch_active() { return false; }
void update_touch_overlay() {}
} // namespace vessik::touch
