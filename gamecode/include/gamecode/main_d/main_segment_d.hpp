#pragma once
// Main-segment routines kept in their smallest form until their own translation replaces
// them: the routine the player-select hook runs with a saved context.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(saved_registers_call_target);        // 0x800B22B8
