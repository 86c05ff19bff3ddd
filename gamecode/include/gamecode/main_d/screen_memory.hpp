#pragma once
// Screen-change memory, the screen timer and the game's start: freeing the previous screen's
// heap and model banks (after waiting out pending file loads and graphics tasks), reloading
// the front end's banks, the way back to the front end after a race, and the one-time state
// initialisation before the game loop. Run on the game-loop thread.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(screen_timer_start_8009FA14);        // f12 = seconds
GAMECODE_ROUTINE(flow_stub_a_8009FA34);
GAMECODE_ROUTINE(flow_stub_b_8009FA3C);
GAMECODE_ROUTINE(flow_stub_c_8009FA44);
GAMECODE_ROUTINE(low_heap_rewind_8009FA4C);
GAMECODE_ROUTINE(token_wait_8009FAC4);                // a0 = 1 to wait; v0 = 1 once the token was seen
GAMECODE_ROUTINE(screen_memory_reset_8009FB40);       // a0 = 1 rewinds the low heap too
GAMECODE_ROUTINE(front_end_banks_load_8009FD04);
GAMECODE_ROUTINE(front_end_return_8009FD68);
GAMECODE_ROUTINE(player_buffers_select_8009FE58);
GAMECODE_ROUTINE(low_heap_rewind_call_8009FEC8);
GAMECODE_ROUTINE(flow_stub_d_800A00D4);
GAMECODE_ROUTINE(game_state_init_800A057C);
GAMECODE_ROUTINE(record_value_pick_800A0604);         // a0 record, a1 choice, a2 count, values; v0 = 1
GAMECODE_ROUTINE(flow_stub_e_800A0684);
GAMECODE_ROUTINE(pending_object_close_800A068C);

namespace gamecode::main_d::screen_memory {
inline constexpr uint32_t race_load_state = 0x8010C3F8;    // 48 bytes of step flags
inline constexpr uint32_t bank_load_counter = 0x800D5788;  // byte
inline constexpr uint32_t demo_full_track = 0x800E7B9E;
inline constexpr uint32_t demo_bare_track = 0x800E7B98;
inline constexpr uint32_t pending_object = 0x8010C030;     // word
inline constexpr uint32_t demo_return = 0x800BF31C;        // byte: the next return goes to screen 14
inline constexpr uint32_t id_counter = 0x80125B44;         // byte
} // namespace gamecode::main_d::screen_memory
