#pragma once
// Zero-ended byte strings compared in game memory (the sorted image and record banks are
// searched with them), and the one-line readers and writer of instance fields the whole game
// calls.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(string_compare_80058B94);       // a0, a1 -> v0 = byte of a0 - byte of a1 where they part
GAMECODE_ROUTINE(string_compare_call_80058BD8);  // the same
GAMECODE_ROUTINE(string_compare_n_80058BF8);     // a0, a1, a2 limit -> v0
GAMECODE_ROUTINE(name_compare_80058C6C);         // a0, a1 -> -1 for a null address, else the first 15 bytes
GAMECODE_ROUTINE(record_name_compare_80058CA0);  // a0, a1 records -> their names at +4 compared

GAMECODE_ROUTINE(instance_flags_set_800543D0);        // a0 instance, a1 flags
GAMECODE_ROUTINE(instance_flags_get_800543EC);        // a0 instance (s16) -> v0 flags
GAMECODE_ROUTINE(instance_first_child_get_80058CF0);  // a0 instance -> v0, -1 for a negative a0
GAMECODE_ROUTINE(instance_next_sibling_get_80058CC4); // a0 instance -> v0, -1 for a negative a0
