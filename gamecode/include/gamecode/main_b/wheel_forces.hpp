#pragma once
// The wheel forces of a physics step: each wheel's frame and contact point velocity, its normal
// load from spring, damper and anti-roll bar, the tyre forces (tyre_model.hpp) and their sum in
// the car frame; then the pass over the four wheels with the front brake relief, and the air,
// rolling, airborne and soft-surface drag of the car.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 v, a1 w, a2 wheel mount r, a3 steering angle (f32 bits), sp+16 M, sp+20 ground frame G,
// sp+24 wheel frame S out, sp+28 contact point velocity out (in S).
GAMECODE_ROUTINE(wheel_frame_compute_8006AE3C);
// a0 car, a1 u, a2 S, a3 wheel record; sp+16.. : T (f32), force out, L, L2 (the other wheel of
// the axle), spring rate, anti-roll rate, bump damping, rebound damping, 0.0, 1.0.
GAMECODE_ROUTINE(wheel_force_compute_8006ABB0);
GAMECODE_ROUTINE(car_wheel_and_drag_forces_8006AFD8);  // a0 car

namespace gamecode::wheel_forces {
// Constants of the game's data.
inline constexpr uint32_t load_scale_a = 0x800C'F778u;       // f32: normal load x ((a / dt - b) / dt)
inline constexpr uint32_t load_scale_b = 0x800C'F77Cu;
inline constexpr uint32_t rear_drive_scale = 0x800C'0FF4u;   // f32
inline constexpr uint32_t rear_grip_scale = 0x800C'0FF8u;    // f32
inline constexpr uint32_t drag_constant_low = 0x800C'F780u;  // f32
inline constexpr uint32_t surface_factor_1 = 0x800C'F784u;   // f32, under handling option 2
inline constexpr uint32_t surface_factor_2 = 0x800C'F788u;
inline constexpr uint32_t surface_drag_1 = 0x800C'1A30u;     // f32, per unit speed
inline constexpr uint32_t surface_drag_2 = 0x800C'1A34u;
inline constexpr uint32_t surface_drag_other = 0x800C'1A38u;
// Race globals.
inline constexpr uint32_t track_wind = 0x8010'D388u;         // s8: the air moves along world x at 20 x this
inline constexpr uint32_t handling_option = 0x8010'D3A6u;    // u8: 2 selects the fixed surface factors

// The game stack slots of wheel_force_compute where the tyre forces stand at the Brimlow tyre
// native (sp offsets of its frame).
inline constexpr uint32_t lateral_slot = 0x20;
inline constexpr uint32_t longitudinal_slot = 0x24;
inline constexpr float bottoming_travel = 10.0f;   // compression past which the spring law ends
} // namespace gamecode::wheel_forces
