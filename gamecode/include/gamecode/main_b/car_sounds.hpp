#pragma once
// The race's car sounds (main segment B): tyre squeal and scrub from the tyre forces, the loop
// sounds of the heard players' cars (engine, road, wind), impacts, scrapes and damage, and the
// once-per-frame car sound step that runs them and the positional and traffic sounds. They run
// on the thread of the race frame and reach the audio thread only through the sound requests.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// --- Car tyre sounds ------------------------------------------------------------------------------
GAMECODE_ROUTINE(car_tyre_sound_update_800663CC);      // a0 = car index

// --- Car sound requests and stop ------------------------------------------------------------------
GAMECODE_ROUTINE(single_loop_sound_a_80066EE8);        // a0 = x, a1 = y
GAMECODE_ROUTINE(player_loop_sound_a_80066F70);        // a0 = x, a1 = y, a2 = player
GAMECODE_ROUTINE(player_loop_sound_b_80067064);        // a0 = x, a1 = y, a2 = player
GAMECODE_ROUTINE(single_loop_sound_b_80067158);        // a0 = x, a1 = y
GAMECODE_ROUTINE(player_sound_words_clear_800671E8);   // a0 = player, -1 both
GAMECODE_ROUTINE(car_sounds_stop_8006722C);            // a0 = car index

// --- Player car sounds ----------------------------------------------------------------------------
GAMECODE_ROUTINE(player_car_sounds_update_80067358);   // a0 = sounds enabled, a1 = engine sounds muted

// --- Impact, scrape and damage sounds -------------------------------------------------------------
GAMECODE_ROUTINE(scrape_sound_stop_80067AE8);          // a0 = player
GAMECODE_ROUTINE(impact_record_clear_80067CAC);        // a0 = detector, a1 = player
GAMECODE_ROUTINE(impact_sounds_clear_80067D00);        // a0 = player
GAMECODE_ROUTINE(impact_sounds_update_80067D9C);       // a0 = sounds enabled
GAMECODE_ROUTINE(impact_detector_update_80068684);     // a0 = detector, a1 = force vector, a2 = threshold (f32 bits)
GAMECODE_ROUTINE(impact_detectors_update_80068878);    // a0 = car record

// --- Car sound step -------------------------------------------------------------------------------
GAMECODE_ROUTINE(car_sound_step_8006890C);             // a0 = sounds enabled, a1 = sounds muted

namespace gamecode::car_sounds {
inline constexpr uint32_t sound_player_count = 0x8024'F000u;   // s16: players whose cars are heard
inline constexpr uint32_t cars_hold_flag = 0x800F'AE98u;       // u8
inline constexpr uint32_t background_race = 0x800F'AE6Cu;      // u8

// Tyre sounds.
inline constexpr uint32_t channel_table = 0x800C'B0B8u;        // 40 bytes per channel
inline constexpr uint32_t threshold_scale = 0x800C'0FFCu;      // f32
inline constexpr uint32_t sound_bits_a = 0x800C'B080u;         // u32[4]
inline constexpr uint32_t sound_bits_b = 0x800C'B070u;         // u32[4]
namespace table {
inline constexpr uint32_t t0 = 0x00, tone_top = 0x14, tone_base = 0x18, level_top = 0x1C, level_base = 0x20,
                          flag_level_a = 0x24, flag_level_b = 0x26;
}

// Loop sounds.
inline constexpr uint32_t player_sound_word_a = 0x8024'0870u;  // u32 per player
inline constexpr uint32_t player_sound_word_b = 0x8024'0910u;  // u32 per player
inline constexpr uint32_t player_loop_records = 0x8024'0960u;  // 8 bytes per player
inline constexpr uint32_t single_loop_record = 0x800D'4020u;   // 8 bytes: +0 level, +2 pitch
inline constexpr uint32_t horn_time = 0x8024'0350u;            // f32 per player
inline constexpr uint32_t engine_loop_records = 0x8024'0360u;  // 8 bytes per player: level, pitch, kind
inline constexpr uint32_t horn_kinds = 0x8020'5B19u;           // s8, 121 per player, by car model
inline constexpr uint32_t horn_sounds = 0x800C'1000u;          // u8 per horn kind
inline constexpr uint32_t engine_level_offset = 0x800C'F6D8u;  // f64
inline constexpr uint32_t horn_repeat_time = 0x800C'F6E0u;     // f32

// Impacts, scrapes and damage.
inline constexpr uint32_t detectors = 0x800D'42B0u;            // 24 bytes, + 48 i + 24 p
namespace detector { inline constexpr uint32_t peak = 0x00, vector = 0x04, time = 0x10, ready = 0x14; }
constexpr uint32_t detector_record(uint32_t i, uint32_t p) { return detectors + 48 * i + 24 * p; }
inline constexpr uint32_t impact_time = 0x800D'4B38u;          // f32 per player
inline constexpr uint32_t scrape_state = 0x800D'43D0u;         // s16 per player
inline constexpr uint32_t scrape_time = 0x800D'4420u;          // f32 per player
inline constexpr uint32_t damage_sound_time = 0x800D'4E50u;    // f32 per player
inline constexpr uint32_t wheel_impact_sounds = 0x800C'B158u;  // u16 per mask
inline constexpr uint32_t body_impact_sounds = 0x800C'B178u;   // u16 per mask
inline constexpr uint32_t impact_threshold = 0x800C'F72Cu;
inline constexpr uint32_t impact_quiet_time = 0x800C'F728u;
inline constexpr uint32_t wheel_impact_gain = 0x800C'F6E4u;
inline constexpr uint32_t body_impact_gain = 0x800C'F6E8u;
inline constexpr uint32_t scrape_retry_time = 0x800C'F708u;
inline constexpr uint32_t damage_sound_gap = 0x800C'F724u;

// Car sound step.
inline constexpr uint32_t camera_listener_position = 0x8024'04F0u;   // f32[3]
inline constexpr uint32_t impact_sounds_on = 0x800D'0438u;     // the periodic jobs' fire flags
inline constexpr uint32_t car_sounds_on = 0x800D'042Cu;
inline constexpr uint32_t engine_sounds_on = 0x800D'0420u;
inline constexpr uint32_t emitter_sounds_on = 0x800D'045Cu;
inline constexpr uint32_t traffic_sounds_on = 0x800D'0450u;
inline constexpr uint32_t heard_car_limit = 0x800D'0184u;      // s16
inline constexpr uint32_t heard_car_marks = 0x8012'5B60u;      // u8[8]
inline constexpr uint32_t race_time_accum = 0x8010'C034u;      // f32
inline constexpr uint32_t heading_scale = 0x800C'F730u;
inline constexpr uint32_t heard_car_velocity_scale = 0x800C'F734u;
} // namespace gamecode::car_sounds
