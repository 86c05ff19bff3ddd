#pragma once
// The pad read: what the console game sees of a port, its button word and stick. In a race
// (state word 3, 9 or 10, not paused) the port's bindings and control profile give analog gas,
// brake and steering; everywhere else a fixed menu mapping. Reads run on the game thread, four
// per frame; each copies the port's bindings and profile once and allocates nothing.
#include <SDL2/SDL_gamecontroller.h>

#include <cstdint>

#include "vessik/input/bindings.hpp"

namespace vessik::input {

// Console button bits.
namespace n64 {
inline constexpr uint16_t a = 0x8000, b = 0x4000, z = 0x2000, start = 0x1000;
inline constexpr uint16_t d_up = 0x0800, d_down = 0x0400, d_left = 0x0200, d_right = 0x0100;
inline constexpr uint16_t l = 0x0020, r = 0x0010, c_up = 0x0008, c_down = 0x0004, c_left = 0x0002, c_right = 0x0001;
} // namespace n64

// What bindings are read against: the port's open controller and, on the keyboard's port, the
// keyboard state.
struct DeviceState {
    SDL_GameController* controller = nullptr;
    const uint8_t* keys = nullptr;
    int key_count = 0;
};
DeviceState port_device_state(int port);

// False for a port without a device (1..3) and above 3; outputs zero while input is held back.
bool get_port_input(int port, uint16_t* buttons, float* x, float* y);
void map_race_input(int port, uint16_t* buttons, float* x, float* y, float exponent, float deadzone,
                    float* throttle, float* brake);
void map_menu_input(int port, uint16_t* buttons, float* x, float* y);
float read_binding(const DeviceState& state, const Binding& binding);
float read_game_input(const DeviceState& state, const PortBindings& row, Action action);
bool is_any_input_held(int port);

uint8_t get_port_state_byte(int port);  // bit 0 fire, 1 drop weapon, 2 steering pulled down
bool is_look_back_held(int port);
float port_throttle(int port);
float port_brake(int port);
void set_port_pedals(int port, float throttle, float brake);
// Forgets the latches and side values (tests only).
void reset_pad_read_for_tests();

} // namespace vessik::input
