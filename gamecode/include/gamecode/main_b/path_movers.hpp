#pragma once
// Path movers: vehicles that drive themselves along a fixed route of points, at the points'
// speeds or at the speed of a mover they follow, turning toward each point at a limited rate.
// Each drives one car record so that drawing and collisions treat it as a car. The race frame
// moves them all once, before the cars.
//
// Register arguments: mover_yaw_matrix_set takes f22 angle and s0 the nine floats;
// mover_car_sync takes a2 mover, s0 its car record and f12 the step length.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(mover_car_sync_80075EAC);
GAMECODE_ROUTINE(mover_yaw_matrix_set_80075F58);
GAMECODE_ROUTINE(path_movers_step_80075FB8);  // f12 frame time

namespace gamecode::path_movers {
inline constexpr uint32_t count = 0x800D'4E74u;       // s8
inline constexpr uint32_t records = 0x800D'4F00u;
inline constexpr uint32_t first_car = 0x800D'50E4u;   // u32: mover n drives the car record 2076 n further

// The 76-byte mover record.
inline constexpr uint32_t size = 76;
inline constexpr uint32_t points = 0x00;              // u32
inline constexpr uint32_t orientation = 0x04;         // f32[9], yaw only; row 2 forward
inline constexpr uint32_t forward = 0x1C;             // f32[3]
inline constexpr uint32_t position = 0x28;            // f32[3]
inline constexpr uint32_t leader = 0x34;              // u32: the mover whose speed is copied, 0 none
inline constexpr uint32_t speed = 0x38;               // f32, per unit of frame time
inline constexpr uint32_t last_distance = 0x3C;       // f32
inline constexpr uint32_t yaw = 0x40;                 // f32
inline constexpr uint32_t last_turn = 0x44;           // f32
inline constexpr uint32_t point_index = 0x48;         // u8: the target point

// The 16-byte path point.
inline constexpr uint32_t point_size = 16;
inline constexpr uint32_t point_x = 0, point_z = 4;   // f32
inline constexpr uint32_t point_target_speed = 8;     // s16, or a marker
inline constexpr uint32_t point_heading = 12;         // f32, negated: yaw = -heading
inline constexpr int16_t turn_marker = -3;            // reverse and take the point's heading
inline constexpr int16_t restart_marker = -2;         // back to the first point

// Constants of the game's data.
inline constexpr uint32_t turn_change_max = 0x800C'F920u;
inline constexpr uint32_t distance_reset = 0x800C'F924u;
inline constexpr uint32_t full_turn = 0x800C'F928u;
inline constexpr uint32_t error_max = 0x800C'F92Cu;
inline constexpr uint32_t error_min = 0x800C'F930u;
inline constexpr uint32_t turn_max = 0x800C'F934u;
inline constexpr uint32_t turn_min = 0x800C'F938u;
inline constexpr uint32_t turn_change_min = 0x800C'F93Cu;
inline constexpr uint32_t yaw_max = 0x800C'F940u;
inline constexpr uint32_t yaw_min = 0x800C'F944u;
} // namespace gamecode::path_movers
