#pragma once
// A car moved as a rigid body through one physics step: the force and torque sums become linear
// and angular accelerations, then velocities (with the overspeed damping and the rest rules of
// slow cars), then the position and orientation with its periodic renormalisation, the lift of
// over-extended wheels and the world positions of the wheel and body points. Everything lives
// in the car record (car_record.hpp); units are feet and seconds.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 v, a1 out, a2 m: out = m-transposed v (car frame to world).
GAMECODE_ROUTINE(vector_transform_8006929C);
GAMECODE_ROUTINE(orientation_renormalise_scaled_80069330);  // a0 car
GAMECODE_ROUTINE(car_body_integrate_8006942C);              // a0 car
GAMECODE_ROUTINE(car_velocity_integrate_800697D0);          // a0 car (Brimlow cars: the native's step)
GAMECODE_ROUTINE(car_angular_accel_compute_80069A14);       // a0 car, a1 torque, a2 angular acceleration out
GAMECODE_ROUTINE(car_accel_compute_80069A54);               // a0 car

namespace gamecode::rigid_body {
// Globals of the race.
inline constexpr uint32_t physics_substep_count = 0x8011'1934u;  // s16: race frames, paces the renormalisation
inline constexpr uint32_t renormalise_scaled = 0x8011'1950u;     // u8
inline constexpr uint32_t accel_scale = 0x8011'0018u;            // f32: acceleration = force x this / mass
// Constants of the game's data.
inline constexpr uint32_t overspeed_damping = 0x800C'F768u;      // f32, velocity factor above 300 ft/s
inline constexpr uint32_t row_lengths = 0x800C'F750u;            // f64[3], lengths of the scaled rows

inline constexpr float overspeed = 300.0f;
inline constexpr float rest_speed = 3.0f;
inline constexpr uint32_t renormalise_period_mask = 0x3FF;       // each car once every 1024 counts,
inline constexpr int32_t renormalise_car_spacing = 64;           // the eight cars 64 counts apart
} // namespace gamecode::rigid_body
