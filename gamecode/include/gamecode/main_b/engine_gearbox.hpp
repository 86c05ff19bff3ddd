#pragma once
// The engine's torque from the car's torque tables (ten throttle bands of fourteen units, twelve
// engine-speed bands of 1150), the two boost curves, the gear ratio and the automatic gearbox
// with its one-second shift delay.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(value_interpolate_80070A20);  // a0 y0, a1 y1, a2 x, a3 range -> v0 s16 (traps on range 0)
// a1 engine-speed index, a2 throttle 0..128, a3 engine running, sp+16 idle hold (low half), sp+20
// table -> v0 s16 torque.
GAMECODE_ROUTINE(engine_torque_lookup_80070A78);
GAMECODE_ROUTINE(engine_torque_step_80070DB8);  // a0 car: `engine_torque`
GAMECODE_ROUTINE(gear_ratio_update_800709E8);   // a0 car: `gear_ratio`, `total_ratio`
GAMECODE_ROUTINE(gear_down_800710D4);           // a0 car
GAMECODE_ROUTINE(gear_up_8007111C);             // a0 car
GAMECODE_ROUTINE(gear_pick_for_speed_8007116C); // a0 car, a1 upshift speed (f32 bits)
GAMECODE_ROUTINE(auto_gearbox_step_800711F4);   // a0 car (Brimlow cars: the native's gearbox)

namespace gamecode::engine_gearbox {
// Constants of the game's data (f32).
inline constexpr uint32_t torque_lookup_scale = 0x800C'0FE4u;  // K0
inline constexpr uint32_t gear_ratio_scale = 0x800C'0FE8u;     // K1
inline constexpr uint32_t shift_speed_scale = 0x800C'0FF0u;    // K2
inline constexpr uint32_t boost_index_scale_1 = 0x800C'F840u;
inline constexpr uint32_t boost_index_scale_2 = 0x800C'F844u;
inline constexpr uint32_t gear1_index_scale = 0x800C'F848u;
inline constexpr uint32_t gear2_index_scale = 0x800C'F84Cu;
inline constexpr uint32_t other_index_scale = 0x800C'F850u;
inline constexpr uint32_t below_top_gear_factor = 0x800C'F854u;

// The torque table: 10 rows of 12 s16.
inline constexpr uint32_t table_row = 24;
inline constexpr int32_t speed_band = 1150, throttle_band = 14;

// value_interpolate's division traps (division by zero; the most negative product by -1).
inline constexpr uint32_t zero_divisor_break = 0x8007'0A3Cu;
inline constexpr uint32_t overflow_break = 0x8007'0A58u;
} // namespace gamecode::engine_gearbox
