#pragma once
// The one force and the one torque a car's rigid-body step integrates: the wheel, gravity, drag,
// contact and collision forces summed in the car frame, the yaw torque that damps a skid and
// helps steering, and the torques of the wheel forces about the body's centre (force x arm).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_force_sum_8006A02C);          // a0 car: `force`
GAMECODE_ROUTINE(car_yaw_torque_compute_80069E74); // a0 car: `extra_torque`
GAMECODE_ROUTINE(car_torque_sum_80069AB4);         // a0 car: `torque`
GAMECODE_ROUTINE(car_forces_compute_8006B708);     // a0 car: wheel and drag forces, then the force sum

namespace gamecode::force_sums {
inline constexpr uint32_t yaw_damping_min_speed = 0x800C'F76Cu;  // f32: below it no skid damping
inline constexpr uint32_t no_yaw_torque = 0x10;                   // bit of `status_flags`
} // namespace gamecode::force_sums
