#pragma once
// The tyre of one wheel in one physics step: its spin integrated under the drive or brake torque
// and the ground's, and the lateral and longitudinal forces from wheelspin, a braking slide or a
// rolling wheel's friction-ellipse curve with its deflection lag (wheel_record in car_record.hpp).
// Wheel frame axes: x across the wheel, y along the ground normal, z along the rolling direction.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(wheel_slip_ratio_8006A25C);  // a0 velocity u -> f0: u.x over |u.z|, scaled from 400 on
// a0 car, a1 u (contact point velocity, wheel frame), a2 load N (f32 bits), a3 torque T (f32
// bits), sp+16 wheel record, sp+20 lateral force out, sp+24 longitudinal force out.
GAMECODE_ROUTINE(wheel_tyre_model_8006A2FC);

namespace gamecode::tyre_model {
// Constants of the game's data: the slip ratio's factors at longitudinal speeds of 400 and more.
inline constexpr uint32_t slip_scale_forward = 0x800C'F770u;
inline constexpr uint32_t slip_scale_backward = 0x800C'F774u;

// Sums of `branch_code` (a diagnostic byte of the wheel record).
inline constexpr uint32_t code_regained_from_spin = 10, code_wheelspin = 20;
inline constexpr uint32_t code_regained_from_slide = 30, code_braking_slide = 40;
inline constexpr uint32_t code_unloaded = 3, code_traction_broken = 4, code_locked = 5;
inline constexpr uint32_t code_sliding_right = 6, code_curve_right = 7, code_sliding_left = 8, code_curve_left = 9;
inline constexpr uint32_t code_lagging = 100, code_settled = 200;
} // namespace gamecode::tyre_model
