#pragma once
// One step of the game's random generator (state x 1103515245 + 12345 at 0x800BD808), for the
// routines that step it in line rather than through game_rand.
#include <cstdint>

#include "gamecode/main_a/vector_helpers.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::main_a {

// The 15-bit value of the new state.
inline uint32_t game_rand_step(uint8_t* rdram) {
    namespace k = gamecode::vector_helpers;
    uint32_t& state = ozarur::game_word(rdram, k::game_rand_state);
    state = state * k::rand_multiplier + k::rand_increment;
    return uint32_t(int32_t(state) >> 16) & 0x7FFF;
}

// A random value below n as the game forms it: r x n / 32768 in single precision, truncated.
inline int32_t game_rand_below(uint8_t* rdram, float n) {
    return int32_t(float(game_rand_step(rdram)) * n / 32768.0f);
}

} // namespace gamecode::main_a
