#pragma once
// The pause menu and its panels, a small state machine on `menu_mode`: 0 race running, 1 the
// pause menu, 2 to 4 the option panels, 5 and 6 the restart and quit confirmations. While the
// mode is non-zero the game loop runs the menu objects instead of the game-state step. Runs on
// the game-loop thread, before the game-state step.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(game_flow_step_800AFD44);
GAMECODE_ROUTINE(pause_menu_update_800AFB50);         // a1 = new menu mode
GAMECODE_ROUTINE(pause_menu_close_800AFCC4);

namespace gamecode::main_d::pause {
inline constexpr uint32_t cursor = 0x80119635;             // byte: item 0 to 5
inline constexpr uint32_t confirm_choice = 0x80125AC8;     // byte
inline constexpr uint32_t race_restart_flag = 0x800C1A9C;  // byte
inline constexpr uint32_t list_head = 0x800BF00C;          // object chain heads
inline constexpr uint32_t backdrop_head = 0x800BF010;
inline constexpr uint32_t panel_head = 0x80125AB8;
inline constexpr uint32_t backdrop_objects = 0x800BF014;   // descriptor lists
inline constexpr uint32_t menu_objects = 0x800BF03C;
inline constexpr uint32_t panel_objects = 0x800BF244;
inline constexpr uint32_t engine_slots = 0x800D56F8;       // two words, saved at pause
inline constexpr uint32_t saved_engine_slots = 0x800D5748;
inline constexpr uint32_t rumble_enable = 0x800201E4;      // halfword
inline constexpr uint32_t player_ports = 0x8010C150;       // signed bytes
inline constexpr uint32_t pad_errors = 0x80023044;         // byte of pad entry p at + 6 p
inline constexpr uint32_t layout_guard_a = 0x800D5658;     // eight bytes each
inline constexpr uint32_t layout_guard_b = 0x800D5661;
inline constexpr uint32_t confirm_after_seconds = 15;
} // namespace gamecode::main_d::pause
