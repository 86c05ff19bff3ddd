#pragma once
// The in-race records panel: the five best entries of the track from one of two record tables,
// built from a fixed 20-entry object list, rows without a record filled with a made-up name and
// time, timed out, alternated between the tables and taken down on request.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(object_list_build_800606A8);      // a0 low byte: non-zero show, 0 take down
GAMECODE_ROUTINE(records_panel_update_80060DE4);   // a0 descriptor -> v0 = 1

namespace gamecode::records_panel {

inline constexpr uint32_t panel_list = 0x800C'2280u;       // u32 head of the chain, 0 = not shown
inline constexpr uint32_t panel_expired = 0x800C'2284u;    // u8
inline constexpr uint32_t panel_rearm = 0x800C'2288u;      // u8
inline constexpr uint32_t table_select = 0x800C'2268u;     // s8: 0 or 1
inline constexpr uint32_t panel_layout = 0x800C'228Cu;     // 20 object list entries
inline constexpr uint32_t panel_layout_entries = 20;
inline constexpr uint32_t track_words = 0x800C'25ACu;      // u32 per track: the image name of the layout's fourth entry
inline constexpr uint32_t track_word = 0x800C'2304u;       // that entry's name word, set at a new showing
inline constexpr uint32_t showing_byte = 0x8024'07E0u;     // u8 cleared at a new showing
inline constexpr uint32_t row_index = 0x800D'3938u;        // s16
inline constexpr uint32_t records_table = 0x800D'2160u;    // 2 tables x 22 rows x 18 bytes
inline constexpr uint32_t table_size = 396;
inline constexpr uint32_t row_size = 18;
inline constexpr uint32_t row_times = 6;                   // 5 x u16 packed times after 5 name bytes
inline constexpr uint32_t base_times = 0x8001'CF3Cu;       // f32 x 24: 12 forward, 12 backward
inline constexpr uint32_t name_cells = 0x800D'4008u;       // 5 x u32 name addresses
inline constexpr uint32_t time_texts = 0x800D'3F38u;       // 5 x 9 bytes
inline constexpr uint32_t time_text_size = 9;
inline constexpr uint32_t filler_names = 0x8024'0004u;     // 53 x u32
inline constexpr uint32_t filler_name_count = 53;
inline constexpr uint32_t built_in_names = 0x800D'252Cu;   // 13 bytes per name byte (20 is the first)
inline constexpr uint32_t built_in_name_size = 13;
inline constexpr uint32_t player_names = 0x8004'B222u;     // + 0x2200 per group of 5, + 0x6C0 per player
inline constexpr uint32_t made_up_time_format = 0x800C'B940u;
inline constexpr uint32_t record_time_format = 0x800C'B950u;
inline constexpr uint32_t panel_fade = 0x800D'28E8u;       // f32
inline constexpr uint32_t panel_fade_step = 0x800D'2920u;  // f32
inline constexpr uint32_t fade_step_growth = 0x800C'F6A8u; // f32, game data
inline constexpr uint32_t panel_deadline = 0x800D'5758u;   // f32, -1.0 after expiry
inline constexpr uint32_t no_record = 255;

inline constexpr uint32_t track_number = 0x8010'C3F0u;     // u8
inline constexpr uint32_t track_backward = 0x8011'9848u;   // s8
inline constexpr uint32_t game_mode = 0x8010'C0D0u;        // s32
inline constexpr uint32_t hidden_in_mode_6 = 0x800B'D804u; // u8
inline constexpr uint32_t panel_wanted = 0x800E'7B9Eu;     // u8
inline constexpr uint32_t game_rand_state = 0x800B'D808u;  // u32

} // namespace gamecode::records_panel
