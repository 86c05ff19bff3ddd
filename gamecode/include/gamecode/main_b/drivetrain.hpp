#pragma once
// The drivetrain step of a car: gearbox and engine torque (engine_gearbox.hpp), the clutch that
// couples the engine to the driven rear wheels, and the differential that hands them its torque;
// one car model is driven by a thrust force instead.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_update_800712EC);         // a0 car
GAMECODE_ROUTINE(engine_clutch_step_80070730); // a0 car

namespace gamecode::drivetrain {
// Constants of the game's data.
inline constexpr uint32_t clutch_pedal_threshold = 0x800C'F83Cu;  // f32 P
inline constexpr uint32_t clutch_torque_scale = 0x800C'0FECu;     // f32 Kc
inline constexpr uint32_t thrust_speed_divisor = 0x800C'F858u;    // f64 D
inline constexpr uint32_t thrust_scale = 0x800C'F860u;            // f32 Kt

inline constexpr uint8_t thrust_car_model = 20;
inline constexpr float load_split_minimum = 500.0f;  // below this total rear load the split is even
// Car data fields of the drivetrain.
inline constexpr uint32_t engine_inverse_inertia = 0xAC;          // f32
} // namespace gamecode::drivetrain
