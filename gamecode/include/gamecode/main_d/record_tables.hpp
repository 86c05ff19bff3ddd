#pragma once
// Records of a race: the per-player lap-time figures, the running average lap and the
// statistics counters of each player's statistics record (a profile's, or the default set for
// players without one), the statistics maximum, the clearing of every best time, and the
// game's small random routines. The program may redirect a statistics record to an added
// track's through `records_slot_hook` (t3).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(race_lap_times_compute_800A7AF0);    // a0 player
GAMECODE_ROUTINE(record_average_update_800A7804);     // a0 player, a1 average (bits), a2 laps, a3 rank
GAMECODE_ROUTINE(record_stat_max_update_800A9164);    // a0 player, a1 value
GAMECODE_ROUTINE(race_statistics_update_800A9250);
GAMECODE_ROUTINE(records_clear_all_800AA974);
GAMECODE_ROUTINE(random_next_800A7D40);               // a0 seed word; v0 0..32767
GAMECODE_ROUTINE(random_up_to_800A7D68);              // a0 limit; v0 0..limit

namespace gamecode::main_d::records {
inline constexpr uint32_t records_table = 0x800D2160;       // [2][22] entries of 18 bytes
inline constexpr uint32_t category_stride = 396;
inline constexpr uint32_t entry_size = 18;
inline constexpr uint32_t statistics_default = 0x800C1DD4;  // 24 records of 32 bytes
inline constexpr uint32_t profile_statistics = 0x1F0;       // in a profile, 22 records
inline constexpr uint32_t race_time_entries = 0x800D3628;   // [2 categories][2 players] of 24 bytes
inline constexpr uint32_t laps_done = 0x802407F0;           // byte per player
inline constexpr uint32_t lap_times = 0x800D3DF8;           // 8 floats per player
inline constexpr uint32_t stunt_row_second = 0x80240980;    // halfword per player
inline constexpr uint32_t initial_best_lap = 0x800CFF58;    // float, game data
inline constexpr uint32_t cars_present = 0x8010C15A;        // byte
inline constexpr uint32_t wreck_out_rule = 0x8010BC98;      // byte
inline constexpr uint32_t name_registry = 0x800D2630;       // 20 names of 13 bytes
inline constexpr uint32_t name_ages = 0x800D3AF8;           // 20 halfwords
inline constexpr uint32_t new_record_marks = 0x800D3978;    // 10 bytes
inline constexpr uint32_t circuit_seed = 0x800D4030;        // word
} // namespace gamecode::main_d::records
