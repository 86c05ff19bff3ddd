#pragma once
// Name entry on the results screen (a cursor over a 54-character grid and three buttons), the
// word filter and the 20-name registry that the best-times table refers to by id (slot + 20),
// and the choice of player 1's controller port for the next game. `name_entry_step` takes the
// player in s7 and `record_name_register` the name in s5; both leave them as they found them.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(name_entry_step_800A6E60);           // s7 player
GAMECODE_ROUTINE(name_word_filter_800A6978);          // a0 word, a1 name; v0 = 1 when changed
GAMECODE_ROUTINE(record_name_register_800A663C);      // s5 name; v0 = id 20..39
GAMECODE_ROUTINE(player_ports_assign_800A6B58);       // v0 = 1 when players were set
GAMECODE_ROUTINE(empty_routine_a_800A6B50);

namespace gamecode::main_d::names {
inline constexpr uint32_t continue_players = 0x800E7D18;
inline constexpr uint32_t saved_player_count = 0x800E7BB8;  // word
inline constexpr uint32_t saved_player_ports = 0x800BF314;  // 4 bytes
inline constexpr uint32_t buffers = 0x800D3A40;             // 4 x 13 bytes
inline constexpr uint32_t done = 0x800E7D20;                // 4 bytes
inline constexpr uint32_t cursor = 0x800E7D3C;              // 4 signed halfwords
inline constexpr uint32_t length = 0x800E7D54;              // 4 halfwords
inline constexpr uint32_t port_name_ids = 0x802407E4;       // 4 halfwords
inline constexpr uint32_t player_name_ids = 0x800D2940;     // 4 bytes
inline constexpr uint32_t entry_active = 0x80240800;        // byte
inline constexpr uint32_t ports_reassigned = 0x800C25E8;    // byte
inline constexpr uint32_t grid_table = 0x80240000;          // word: the 54-character table
inline constexpr uint32_t word_list = 0x800C2D5C;           // 21 word addresses, game data
inline constexpr uint32_t registry = 0x800D2630;            // 20 names of 13 bytes
inline constexpr uint32_t ages = 0x800D3AF8;                // 20 halfwords
inline constexpr uint32_t filter_word_start = 0x80125A94;   // the filter's working variables
inline constexpr uint32_t filter_match_start = 0x80125AA4;
inline constexpr uint32_t filter_counter = 0x80125AAC;      // halfword
inline constexpr int32_t space_button = -3, delete_button = -2, end_button = -1;
} // namespace gamecode::main_d::names
