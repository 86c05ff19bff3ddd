#pragma once
// Wrecking a car and setting up where it comes back: at the point where it was wrecked, or on
// the racing path (path_points.hpp); and the wreck tests of a car's physics step (force, speed,
// spin, roof), with the bump classification and the damage of a strike from below.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_wreck_8006E1A8);                    // a0 car index, a1 cause (0 or 1)
GAMECODE_ROUTINE(car_wreck_physics_8006DE20);            // a0 mode (0 on the path, 2 wreck), a1 car, a2 flag
GAMECODE_ROUTINE(respawn_lane_point_from_node_8006BAD8); // a0 player index
GAMECODE_ROUTINE(car_wreck_tests_800715E8);              // a0 car

namespace gamecode::wrecks {
// Race globals.
inline constexpr uint32_t timer_game_time = 0x8011'7488u;      // f32, the race clock
inline constexpr uint32_t race_time_accum = 0x8010'C034u;      // f32
inline constexpr uint32_t physics_snapshot_flag = 0x800F'AEF8u; // u8
inline constexpr uint32_t background_race = 0x800F'AE6Cu;      // u8
inline constexpr uint32_t tag_switch = 0x8010'C169u;           // u8
inline constexpr uint32_t wreck_state_switch = 0x8010'BC98u;   // u8
inline constexpr float wreck_grace = 5.0f;                     // seconds after race_time_accum

// The wreck tests: per-player surface records (9 bytes), the bump sounds by wheel mask, the
// switches that spare players' cars, and thresholds of the game's data (f32).
inline constexpr uint32_t slot_surface_records = 0x800D'9C18u;
inline constexpr uint32_t slot_surface_record_size = 9;
inline constexpr uint32_t bump_sound_table = 0x800C'B158u;     // s16[16]
inline constexpr uint32_t player_invulnerable = 0x8011'9634u;  // u8
inline constexpr uint32_t player_no_damage = 0x8011'CDB0u;     // u8
inline constexpr uint32_t damage_level_shift = 0x800C'E184u;   // u8
inline constexpr uint32_t damage_level_mask = 0x00C0'0000u;
inline constexpr uint32_t bump_thresholds = 0x800C'F864u;      // f32[3], levels 1, 2, 3
inline constexpr uint32_t strike_threshold = 0x800C'F870u;
inline constexpr uint32_t roof_threshold_thrust_car = 0x800C'F874u;
inline constexpr uint32_t roof_threshold = 0x800C'F878u;
inline constexpr float wreck_speed = 400.0f, wreck_yaw_rate = 10.0f, roof_press = -1000.0f, roof_wreck_speed = 100.0f;
} // namespace gamecode::wrecks
