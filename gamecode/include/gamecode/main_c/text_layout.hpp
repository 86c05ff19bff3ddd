#pragma once
// Text layout over the text drawing of main segment B: the current font's metrics, glyph widths,
// how many lines a string wraps into, one page of a wrapped and aligned block, and copying and
// joining strings in the game's two encodings (1-byte text ending in 0, or 0xFF then 2-byte
// characters, high byte first, ending in 0,0). The front-end screens, the message boxes and the
// program's menus call these.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(text_level_set_80093FA8);          // f12 level
GAMECODE_ROUTINE(font_height_get_80094164);         // -> v0 height byte of the current font
GAMECODE_ROUTINE(text_align_set_800950BC);          // a0 horizontal, a1 vertical
GAMECODE_ROUTINE(glyph_width_get_800950D0);         // a0 character -> v0 width
GAMECODE_ROUTINE(font_letter_spacing_get_800951C4); // -> v0
GAMECODE_ROUTINE(text_line_count_800951D0);         // a0 wrap width, a1 string -> v0 lines
GAMECODE_ROUTINE(font_line_spacing_get_80095388);   // -> v0
GAMECODE_ROUTINE(font_extra_height_get_80095394);   // -> v0
GAMECODE_ROUTINE(text_line_height_get_800953B0);    // -> v0 height + extra + line spacing
// a0 x, a1 y, a2 wrap width, a3 box height; sp+16 page (negative: one page with a line more),
// sp+20 lines left blank at the page's top, sp+24 string.
GAMECODE_ROUTINE(text_block_draw_800953F0);
GAMECODE_ROUTINE(text_concat_80095DF0);             // a0 destination, a1 string -> v0 a0
GAMECODE_ROUTINE(text_copy_80095F98);               // a0 destination, a1 source -> v0 a0

namespace gamecode::text_layout {

inline constexpr uint32_t font_table = 0x800B'EE88u;     // 16 bytes a font
inline constexpr uint32_t font_size = 16;
inline constexpr uint32_t font_height = 2;               // u8
inline constexpr uint32_t font_extra_height = 3;         // u8
inline constexpr uint32_t font_space_width = 5;          // u8: also characters the font lacks
inline constexpr uint32_t font_range_count = 9;          // u8
inline constexpr uint32_t font_ranges = 0x0C;            // u32: 20-byte range entries
inline constexpr uint32_t range_size = 20;
inline constexpr uint32_t range_first = 0, range_last = 2, range_glyphs = 0x10;
inline constexpr uint32_t glyph_size = 8;                // s16 left +0, right +4, exists +6

inline constexpr uint32_t current_font = 0x800D'402Cu;   // u8
inline constexpr uint32_t line_spacing = 0x800D'3E60u;   // s8, cached by font_select
inline constexpr uint32_t letter_spacing = 0x800D'3E92u; // s8, cached by font_select
inline constexpr uint32_t align_horizontal = 0x800B'EF5Cu;  // s32: 1 centred
inline constexpr uint32_t align_vertical = 0x800B'EF60u;    // s32: 1 centred, 2 bottom, 3 top
inline constexpr uint32_t text_level = 0x800B'EF48u;     // f32
inline constexpr uint32_t text_mode_word = 0x800D'3F18u; // bit 0x10 follows the level
inline constexpr uint32_t level_bit = 0x10;
inline constexpr uint32_t line_x = 0x800D'3F2Au, line_y = 0x800D'3F78u;   // s16

inline constexpr uint32_t max_lines = 0x7FFF;
// A 1-byte text joined with a 2-byte one is rewritten through a 264-byte buffer.
inline constexpr uint32_t joined_text_limit = 263;

} // namespace gamecode::text_layout
