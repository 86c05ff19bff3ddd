#pragma once
// The game-state step: one frame of the flow state in `game_state` (0 front end, 1 and 2 the
// hand-over to the race, 7, 8, 10, 9 set-up, start, countdown and start, 3 race, 4 and 5 race
// over, 6 results), then the players' finish steps, the test hook, the fog on the way back to
// the front end and the HUD. Runs on the game-loop thread while no menu panel is up.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(game_state_step_800AE670);

namespace gamecode::main_d::state {
inline constexpr uint32_t first_frame_done = 0x80125B10;    // byte
inline constexpr uint32_t race_finishing = 0x800FAE98;      // byte
inline constexpr uint32_t time_over_flag = 0x800E7BCE;      // byte
inline constexpr uint32_t time_limit_suppress = 0x800D9E88; // byte
inline constexpr uint32_t race_laps = 0x8010C0E2;           // halfword
inline constexpr uint32_t start_cue_index = 0x80125B28;     // signed halfword, -1 none
inline constexpr uint32_t start_cue_sounds = 0x800CB570;    // three halfwords, game data
inline constexpr uint32_t follow_cue_sounds = 0x800CB578;   // three halfwords, game data
inline constexpr uint32_t random_seed = 0x800BD808;         // word
inline constexpr uint32_t countdown_value = 0x8010C014;     // halfword
inline constexpr uint32_t countdown_restart = 0x800D57D0;   // byte
inline constexpr uint32_t wreck_time = 0x80125B14;          // float
inline constexpr uint32_t checkpoint_start = 0x8010C17B;    // byte
inline constexpr uint32_t difficulty_setting = 0x8010C211;  // byte
inline constexpr uint32_t checkpoint_table = 0x8010BCE8;    // halfword: the first checkpoint's time
inline constexpr uint32_t no_controller_flag = 0x800D3E93;  // byte
inline constexpr uint32_t message_scroll_x = 0x800C1D78;    // word
inline constexpr uint32_t message_texts = 0x800C4D08;       // string addresses by language
inline constexpr uint32_t fog_colour = 0x800C1DA0;          // three bytes
inline constexpr uint32_t countdown_offset = 0x800D005C;    // floats, game data
inline constexpr uint32_t checkpoint_factor = 0x800D0060;
inline constexpr uint32_t minimum_race_time = 0x800D0064;   // PAL at + 4
inline constexpr uint32_t music_choice = 0x800D5775;        // byte
inline constexpr uint32_t laps_completed = 0x7FD;           // byte of a car record
inline constexpr uint32_t car_finished = 0xEA;              // byte of a car body
} // namespace gamecode::main_d::state
