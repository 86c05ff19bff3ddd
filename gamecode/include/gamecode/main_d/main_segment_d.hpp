#pragma once
// What the boot segment needs of the main segment's routines in section 1, in their smallest
// form until the main segment's own translation replaces them: the game's main routine, the
// entry of thread 7, the top-down allocator that lends the DEFLATE loader its pool, and the
// routine the player-select hook runs with a saved context.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(game_main_800B4EB0);                 // a0 the main thread's argument; never returns
GAMECODE_ROUTINE(thread7_entry_800B03D8);
GAMECODE_ROUTINE(top_alloc_800AF36C);                 // a0 size; v0 = 0x8010C454 (the pointer word)
GAMECODE_ROUTINE(top_reset_800AF358);
GAMECODE_ROUTINE(saved_registers_call_target);        // 0x800B22B8

namespace gamecode::main_d {
inline constexpr uint32_t top_pointer = 0x8010C454;
inline constexpr uint32_t top_saved = 0x8010C470;
} // namespace gamecode::main_d
