#pragma once
// Players 1 and 2 kept in the order of their controller ports (everything the race keeps per
// player exchanged, their car slots excepted), and three one-line flow routines.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(players_swap_if_unordered_800AB360);
GAMECODE_ROUTINE(screen_left_code_set_800AB814);
GAMECODE_ROUTINE(traffic_counts_clear_800AB864);
GAMECODE_ROUTINE(model_banks_reload_800ABE5C);

namespace gamecode::main_d::player_order {
inline constexpr uint32_t race_entries = 0x800D9C10;       // 9 bytes per car slot
inline constexpr uint32_t player_bytes = 0x800D401C;       // one byte per player
inline constexpr uint32_t circuit_owner = 0x800D39D2;
// Per-car tables of 121 car ids a row; rows 1 and 2 are players 1 and 2.
inline constexpr uint32_t byte_tables[10] = {0x802040F0, 0x80204538, 0x80204DC8, 0x80205210, 0x80205658,
                                             0x80205AA0, 0x80205EE8, 0x80206330, 0x80206778, 0x80206BC0};
inline constexpr uint32_t word_tables[3] = {0x80200DD8, 0x80201EE0, 0x80202FE8};
inline constexpr uint32_t car_ids = 121;
} // namespace gamecode::main_d::player_order
