#pragma once
// The game's binary search over a sorted array in game memory, as a host call: the compare
// routine is a game function reached through the lookup (a0 key, a1 element -> v0 sign).
#include <cstdint>

#include "gamecode/game_calls.hpp"

namespace gamecode::main_a {

// The element that compares equal, or 0.
uint32_t sorted_search(uint8_t* rdram, GameContext* ctx, uint32_t key, uint32_t base, uint32_t count, uint32_t size,
                       uint32_t compare);

} // namespace gamecode::main_a
