#pragma once
// The frame's text script and the small text routines of the front end. Texts drawn while the
// text depth is negative are recorded as byte commands during the frame; `text_script_play`
// replays them into the closing display list (graphics_task_submit) and `text_script_reset`
// clears them at the next frame start (frame_display_begin). Texts come in two forms: one byte
// per character ending with 0, or 0xFF then two bytes per character ending with 0x00 0x00.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(print_formatted_800B1A48);           // a0 destination, a1 format, varargs
GAMECODE_ROUTINE(text_length_800B1A74);               // a0 text; v0 = characters
GAMECODE_ROUTINE(text_copy_fitted_800B1AF0);          // a0 destination, a1 source, a2 width limit
GAMECODE_ROUTINE(text_line_height_800B1C28);          // v0
GAMECODE_ROUTINE(fade_level_get_800B1C58);            // f0
GAMECODE_ROUTINE(text_blend_styles_set_800B1C64);     // a0, a1 colour-table entries
GAMECODE_ROUTINE(frame_routine_remove_800B1C78);      // a0 routine address
GAMECODE_ROUTINE(text_gap_set_800B1CD8);              // a0 gap, negative for the default
GAMECODE_ROUTINE(text_setting_b_set_800B1D1C);        // a0 value, negative for the default
GAMECODE_ROUTINE(text_z_set_800B1D60);                // f12 depth
GAMECODE_ROUTINE(text_script_play_800B1E44);
GAMECODE_ROUTINE(text_script_reset_800B2134);
GAMECODE_ROUTINE(text_stub_a_800B2198);
GAMECODE_ROUTINE(text_stub_b_800B21A0);
GAMECODE_ROUTINE(string_append_800B21A8);             // a0, a1 strings; v0 = a0
GAMECODE_ROUTINE(flag_slot_clear_800B21F8);           // a0 slot 0..9
GAMECODE_ROUTINE(flag_slots_any_800B2214);            // v0 = 1 when a flag is set

namespace gamecode::main_d::text {
inline constexpr uint32_t script = 0x800D4428;
inline constexpr uint32_t script_length = 0x800D43D4;       // word
inline constexpr uint32_t script_pending = 0x800BEF50;      // byte
inline constexpr uint32_t cursor_x = 0x800D3F2A;            // halfwords
inline constexpr uint32_t cursor_y = 0x800D3F78;
inline constexpr uint32_t setting_index = 0x800D402C;       // byte
inline constexpr uint32_t settings = 0x800BEE88;            // 16-byte entries, game data
inline constexpr uint32_t char_gap = 0x800D3E92;            // signed byte
inline constexpr uint32_t setting_b = 0x800D3E60;           // signed byte
inline constexpr uint32_t depth = 0x800BEF4C;               // float
inline constexpr uint32_t colors = 0x800D3E38;              // two colours of four bytes
inline constexpr uint32_t blend_styles = 0x800BEF64;        // two words
inline constexpr uint32_t frame_routines = 0x800E7C50;      // ten words
inline constexpr uint32_t ready = 0x800BEF54;               // byte
inline constexpr uint32_t flag_slots = 0x800D9DC5;          // ten bytes, 20 apart
inline constexpr uint32_t draw_flags = 0x800D3F18;          // word
inline constexpr uint32_t fade_level = 0x800FAEFC;          // float
inline constexpr uint32_t ellipsis = 0x800CA680;            // text, game data
} // namespace gamecode::main_d::text
