#pragma once
// The race's front ends to the sound thread (engine slots, music starts, the sound-effect
// switch, serial ids), the world's ambient sound points and sound emitters that the track
// set-up places, and the race rules of catch-up speed factors and the finish-at-rest test.
//
// Callers: the game flow and the front end on the game thread; the program's engine-sound,
// music-page and race natives. Every command pushed to the sound command ring is pushed under
// the one-token guard at 0x800D3E48 (created on first use).
#include <cstdint>

#include "ozarur/game_context.hpp"
#include "ozarur/game_memory.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Engine sounds, music starts and sound switches.
GAMECODE_ROUTINE(sound_effects_enable_8008C2CC);
GAMECODE_ROUTINE(serial_id_next_8008C2DC);            // v0 the counter before its step
GAMECODE_ROUTINE(serial_ids_fill_8008C2F4);
GAMECODE_ROUTINE(music_word_push_8008C338);           // a0 song, a1 parameter
GAMECODE_ROUTINE(music_start_8008C370);               // a0 mode (s16), a1 selector (low byte)
GAMECODE_ROUTINE(engine_sounds_stop_8008C49C);
GAMECODE_ROUTINE(engine_sounds_stop_entry_8008C5FC);
GAMECODE_ROUTINE(engine_sound_start_car_8008C61C);    // a0 engine type, a1 slot
GAMECODE_ROUTINE(player_engine_sound_set_8008C6E8);   // a1 value A, a2 value B, a3 slot
GAMECODE_ROUTINE(player_car_sounds_stop_8008C820);    // a0 car

// Ambient sound points and sound emitters.
GAMECODE_ROUTINE(id_block_assign_80099B64);
GAMECODE_ROUTINE(ambient_sound_point_add_80099BDC);   // a0 kind, a1 x, a2 y, a3 z (s32)
GAMECODE_ROUTINE(sound_emitter_add_80099C20);         // a0 sound, a1 position (3 f32), a2 radius
GAMECODE_ROUTINE(sound_points_reset_80099D10);
GAMECODE_ROUTINE(id_counter_reset_80099D74);
GAMECODE_ROUTINE(empty_routine_80099D80);

// Catch-up factors and finish checks.
GAMECODE_ROUTINE(catch_up_factors_update_80099D88);
GAMECODE_ROUTINE(finished_cars_at_rest_8009A19C);     // v0 1 when every player's car crawls
GAMECODE_ROUTINE(race_car_halfword_clear_8009A22C);   // a0 car (s16)
GAMECODE_ROUTINE(empty_routine_8009A25C);

namespace gamecode::race_sounds {
// Engine slots (two: the player views with an engine sound).
inline constexpr uint32_t slot_words = 0x800D'56F8u;        // s32: 0 none, else type + 10 slot + 1
inline constexpr uint32_t slot_companions = 0x800D'5708u;   // s32
inline constexpr uint32_t voice_table = 0x800B'D1FCu;       // 2 x s32 per entry (game data), -1 none
inline constexpr uint32_t slot_engine_types = 0x800E'7BBCu; // s16 per slot
inline constexpr uint32_t slot_values_a = 0x800F'F3C0u;     // f32 per slot
inline constexpr uint32_t slot_values_b = 0x8010'BCD0u;     // f32 per slot
inline constexpr uint32_t slot_cleared_a = 0x8010'C0B8u;    // f32 per slot
inline constexpr uint32_t slot_cleared_b = 0x8010'C0C8u;    // f32 per slot
inline constexpr uint16_t engine_start_command = 0x1FFE;    // + slot
inline constexpr uint16_t stop_bit = 0x8000;

// Switches and serial ids.
inline constexpr uint32_t effects_enabled = 0x800D'5700u;   // u32
inline constexpr uint32_t serial_counter = 0x8012'5B44u;    // u8, shared with the id blocks
inline constexpr uint32_t serial_table = 0x800D'5648u;      // u8[9]
// The counter's value, the counter stepped on (wrapping at 256).
inline uint8_t serial_take(uint8_t* rdram) {
    const uint8_t value = ozarur::game_byte(rdram, serial_counter);
    ozarur::game_byte(rdram, serial_counter) = uint8_t(value + 1);
    return value;
}

// Music.
inline constexpr uint32_t music_volume_scale = 0x800B'D150u; // f32
inline constexpr uint32_t track_number = 0x8010'C3F0u;       // u8
inline constexpr uint32_t track_song_index = 0x800C'C37Cu;   // s16[12] (game data)
inline constexpr uint32_t song_numbers = 0x800C'C394u;       // s16 per song index (game data)
inline constexpr uint32_t music_stop_word = 0x4000'0000u;

// Ambient sound points (20 bytes) and sound emitters (24 bytes).
inline constexpr uint32_t ambient_points = 0x800D'0940u;
inline constexpr uint32_t ambient_point_size = 20;
inline constexpr uint32_t ambient_point_count = 0x800D'0F88u;  // s16
inline constexpr int32_t ambient_point_capacity = 80;          // the table's space ends at the count
inline constexpr uint32_t emitters = 0x800D'18F0u;
inline constexpr uint32_t emitter_size = 24;
inline constexpr uint32_t emitter_count = 0x800D'1DF0u;        // s16
inline constexpr int32_t emitter_capacity = 19;
inline constexpr uint32_t emitter_overflow_format = 0x800C'C1F8u;  // game data
inline constexpr uint32_t id_block_a = 0x8012'5B50u;           // u8[8]
inline constexpr uint32_t id_block_b = 0x8012'5B78u;           // u8[20]

// Catch-up.
inline constexpr uint32_t catch_up_setting = 0x8010'F244u;     // s8: 0 off, 1 slows the leaders
inline constexpr uint32_t race_setting = 0x8010'C211u;         // s8
inline constexpr uint32_t set_slot_factors = 0x8010'C169u;     // u8
inline constexpr uint32_t at_rest_count = 0x8010'C15Au;        // s8
inline constexpr uint32_t car_states = 0x800D'9C18u;           // u8, 9 bytes a car
inline constexpr uint32_t slot_factor_other = 0x800C'FCA8u;    // f32 (game data) and on
} // namespace gamecode::race_sounds
