#pragma once
// Stunt scoring (main segment A): two-wheel runs, air time and rotations in the air of a
// player's car, scored when it lands, with a landing sound, a result the race display shows and
// counters and a best score in the player's records.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(stunt_nop_80065268);
GAMECODE_ROUTINE(stunt_result_store_80065270);        // a0 = player, a1 = kind bits, a2 = points, a3 = count
GAMECODE_ROUTINE(stunt_best_score_record_80065360);   // a0 = player, a1 = score
GAMECODE_ROUTINE(stunt_count_record_8006544C);        // a0 = player, a1 = stunt kind 0..3
GAMECODE_ROUTINE(stunt_scoring_update_80065588);      // a0 = car index, a1 = player

namespace gamecode::stunts {
// Per player s, at base + 4s.
inline constexpr uint32_t rotation_phase = 0x8024'0850u;
inline constexpr uint32_t airborne = 0x8024'0870u;
inline constexpr uint32_t rotations = 0x8024'0890u;
inline constexpr uint32_t rolls = 0x8024'08B0u;
inline constexpr uint32_t take_off = 0x8024'08D0u;       // f32
inline constexpr uint32_t ground_touch = 0x8024'08F0u;   // f32, -1.0 none
inline constexpr uint32_t two_wheel_run = 0x8024'0910u;
inline constexpr uint32_t two_wheel_start = 0x8024'0930u;   // f32
inline constexpr uint32_t two_wheel_end = 0x8024'0950u;     // f32, -1.0 not ended
// Result of player s.
inline constexpr uint32_t result_present = 0x8024'0820u;    // u8 + s
inline constexpr uint32_t result_time = 0x8024'07A0u;       // f32 + 4s
inline constexpr uint32_t result_points = 0x8024'0830u;     // u8 + s
inline constexpr uint32_t result_count = 0x8024'0990u;      // u8 + s
inline constexpr uint32_t result_kind = 0x8024'0840u;       // u8 + s
inline constexpr uint32_t total_score = 0x8024'0980u;       // u16 + 2s
inline constexpr uint32_t best_score = 0x8024'0970u;        // u8 + s
// Records.
inline constexpr uint32_t track_number = 0x8010'C3F0u;      // u8
inline constexpr uint32_t track_backward = 0x8011'9848u;    // s8
inline constexpr uint32_t records_kept = 0x800D'5751u;      // u8
inline constexpr uint32_t port_save_entries = 0x8011'74F0u; // s16 per port, -1 none
inline constexpr uint32_t default_blocks = 0x800C'1DD4u;    // 32 bytes per track slot
inline constexpr uint32_t save_blocks = 0x1F0;              // in the save record, 32 bytes a slot
namespace block { inline constexpr uint32_t best = 0x02, counters = 0x16; }
} // namespace gamecode::stunts
