#pragma once
// A car put back on the track flies to its place: over 1.5 seconds along an arc from where it
// was to where the respawn put it (rising by up to 100 units at the middle), turning to its end
// orientation in the first 0.75 seconds while its velocity dies away. The car control step calls
// car_place_step instead of the driving routines while control_mode is 0 or more.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(port_vibration_level_set_80075284);  // a0 port, a1 level (low byte)
// a0 A, a1 B, a2 count (s16), a3 x0 (float bits), sp+16 x1, sp+20 x, sp+24 out:
// out[i] = A[i] + (B[i] - A[i]) t, t = (x - x0) / (x1 - x0) (0 when x1 equals x0).
GAMECODE_ROUTINE(array_lerp_80075294);
GAMECODE_ROUTINE(quat_to_matrix_8007531C);            // a0 quaternion (w, x, y, z), a1 3x3 out
GAMECODE_ROUTINE(car_place_step_800754B4);            // a0 car

namespace gamecode::car_placement {
inline constexpr uint32_t place_mid = 0x800D'39D8u;             // f32[3] per player index
inline constexpr uint32_t surface_state = 0x800D'401Cu;         // u8 per player index
inline constexpr uint32_t port_vibration_level = 0x800D'50E8u;  // s8 per port
inline constexpr uint32_t velocity_cut_off = 0x800C'F908u;      // f32 Vc, game data

inline constexpr float flight_time = 1.5f;
inline constexpr float turn_time = 0.75f;
inline constexpr float highest_lift = 100.0f;
inline constexpr int16_t placed = -2;                           // control_mode once the car is down
} // namespace gamecode::car_placement
