#pragma once
// Race globals and car fields that the gates, the respawn and the stuck-car watch share.
#include <algorithm>
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "main_c/route_access.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::race_rules {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

inline constexpr uint32_t race_clock = 0x8011'7488u;        // f32 `timer_game_time`, seconds
inline constexpr uint32_t race_time_accum = 0x8010'C034u;   // f32: the race time is the clock minus it
inline constexpr uint32_t race_time_float = 0x8010'C204u;   // f32: the race time limit
inline constexpr uint32_t race_mode = 0x8010'C3E8u;         // s32
inline constexpr uint32_t game_mode = 0x8010'C0D0u;         // s32
inline constexpr uint32_t race_laps = 0x8010'C0E2u;         // s16
inline constexpr uint32_t race_finished_flag = 0x8010'C0E0u;
inline constexpr uint32_t car_count = 0x8010'C15Au;         // s8
inline constexpr uint32_t track_number = 0x8010'C3F0u;      // u8
inline constexpr uint32_t fixed_respawn_race = 0x800F'AE6Cu; // u8: fixed respawn points, rolling starts
inline constexpr uint32_t partner_race = 0x8010'C169u;      // u8: first-wreck marks, no gate sounds
inline constexpr uint32_t reverse_race = 0x8011'9848u;      // u8: the second set of lists and names
inline constexpr uint32_t sound_effect_play_routine = 0x8006'4908u;  // a0 sound
namespace player_slot {
inline constexpr uint32_t base = 0x800C'2140u, size = 40;
inline constexpr uint32_t count = 0x8010'C3E2u;             // s16: human players
constexpr uint32_t address(uint32_t s) { return base + size * s; }
} // namespace player_slot

// Car object record fields (852 bytes at 0x801124A0 + 852 k) of the race rules.
inline constexpr uint32_t finished = 0x0EA;         // s8: 1 finished, -1 takes no part
inline constexpr uint32_t blink_ended = 0x300;      // s16
inline constexpr uint32_t blink_start = 0x304;      // f32
inline constexpr uint32_t blink_frames = 0x308;     // s8
inline constexpr uint32_t blink_phase = 0x309;      // s8
inline constexpr uint32_t computer_driven = 0x343;  // s8: positive, driven by the computer for its player
inline constexpr uint32_t blink_bit = 0x8;          // of the race car's state bits
inline constexpr uint32_t handed_over = 0x804;      // race car s16: handed to its driver

// Cars of the car choice mode 8 respawn on the route and play the gate sounds.
inline constexpr int32_t route_respawn_mode = 8;
inline int32_t car_choice_mode(uint8_t* rdram, int32_t k) {
    return game_byte(rdram, car_choice_record::address(uint32_t(k)) + car_choice_record::mode);
}
inline int32_t race_mode_word(uint8_t* rdram) { return int32_t(game_word(rdram, race_mode)); }

// The race time: the clock minus the accumulator (which is first cleared when above the clock).
float race_time(uint8_t* rdram);

// The blink ends and the car is handed to its driver (race car c, car object o).
inline void end_blink(uint8_t* rdram, uint32_t c, uint32_t o) {
    game_half(rdram, o + blink_ended) = 1;
    game_float(rdram, o + blink_start) = 0.0f;
    game_byte(rdram, o + blink_phase) |= 1;
    game_half(rdram, c + handed_over) = 1;
    game_word(rdram, c + 0x7F4) &= ~blink_bit;
}

} // namespace gamecode::race_rules
