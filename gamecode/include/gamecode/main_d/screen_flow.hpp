#pragma once
// The front end's screen sequence: `menu_screen_dispatch` runs one screen's routine (or its
// leave call) by id and keeps the current and previous ids; `screen_flow_step` decides each
// frame (from the game-state step, state 0) whether the screen stays, moves on by its timer or
// button A, or gives way to a requested one. The dispatcher takes its inputs in s0 (low byte:
// 1 run, 0 leave) and s1 (low halfword, signed: the screen id) and leaves both as it found them.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(menu_screen_dispatch_800AE0D4);      // s0 call kind, s1 screen id
GAMECODE_ROUTINE(screen_flow_step_800AE288);

namespace gamecode::main_d::screens {
// The routine of each screen id, 0 to 18.
inline constexpr uint32_t table[19] = {
    0x803B12C8, 0x803B4D88, 0x803B23C8, 0x803B0EE8, 0x803B0A90, 0x803B17A8, 0x800AD7E4,
    0x800AD07C, 0x803B7710, 0x80099708, 0x803B7018, 0x803B6260, 0x800ABE7C, 0x803B5C5C,
    0x803B5E90, 0x803B0270, 0x803AE55C, 0x803B03C0, 0x800A63A0,
};
inline constexpr uint32_t cycle_count = 0x800BF320;        // word: the 15-16-17-18 cycle, -1 spent
inline constexpr uint32_t screen18_entered = 0x800BF310;   // byte
inline constexpr uint32_t after_14_choice = 0x800D28EC;    // byte: 15 after screen 14 when 0, else 13
inline constexpr uint32_t continue_players = 0x800E7D18;   // byte
inline constexpr uint32_t time_reset_limit_seconds = 14400;
} // namespace gamecode::main_d::screens
