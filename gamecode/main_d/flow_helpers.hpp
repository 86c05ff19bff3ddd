#pragma once
// Small pieces the flow's routines share.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"

namespace gamecode::main_d {

// Seconds since the state timer's mark (`race_time_accum`). A mark above the game clock (the
// clock was restarted) is reset to 0 and the whole clock counts.
inline float state_timer_elapsed(uint8_t* rdram) {
    float now = ozarur::game_float(rdram, timer_game_time);
    float mark = ozarur::game_float(rdram, race_time_accum);
    if (now < mark) {
        ozarur::game_float(rdram, race_time_accum) = 0.0f;
        return now;
    }
    return now - mark;
}

inline float state_timer_remaining(uint8_t* rdram) {
    return ozarur::game_float(rdram, race_time_float) - state_timer_elapsed(rdram);
}

// A player's 40-byte set-up record.
constexpr uint32_t setup_of(uint32_t player) { return car_setups + car_setup_size * player; }

// The vertical start and scale of a video mode entry, in both of its fields.
inline void video_mode_vertical_set(uint8_t* rdram, uint32_t mode, uint32_t vstart, uint32_t yscale) {
    ozarur::game_word(rdram, mode + 0x30) = vstart;
    ozarur::game_word(rdram, mode + 0x44) = vstart;
    ozarur::game_word(rdram, mode + 0x2C) = yscale;
    ozarur::game_word(rdram, mode + 0x40) = yscale;
}

inline void sound_effect(uint8_t* rdram, GameContext* ctx, uint32_t sound) {
    call_args(rdram, ctx, routine::sound_effect_play, sound);
}

// The game's generator (seed at 0x800BD808): one step, the 15 bits it gives.
inline uint32_t game_random_step(uint8_t* rdram, uint32_t seed_address) {
    uint32_t seed = ozarur::game_word(rdram, seed_address) * 0x41C64E6Du + 0x3039u;
    ozarur::game_word(rdram, seed_address) = seed;
    return (seed >> 16) & 0x7FFF;
}

} // namespace gamecode::main_d
