#pragma once
// The game's text system: its state in global words (font, position, two colours, spacing, line
// gap, level, render flags, alignment), fonts of glyph pages, the style table, measuring and
// drawing glyph by glyph as textured rectangles from the font's 4-bit intensity pages, and the
// recording of texts (with the state changes they need) into a command buffer that the game's
// text script replays later in the frame.
//
// The program's own code calls text_style_set, text_color_set, text_measure,
// text_right_aligned_x, text_centered_x and text_draw directly with these register interfaces.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Text state, fonts and styles.
// a0 colours, a1 level, a2 x, a3 y, t0 font index, t1 line gap, t2 letter spacing (addresses)
GAMECODE_ROUTINE(text_state_reset_800729CC);
GAMECODE_ROUTINE(render_state_key_clear_80072A2C);
GAMECODE_ROUTINE(text_position_set_80073270);   // a0 x, a1 y (-32768 keeps)
GAMECODE_ROUTINE(text_color_set_800735A8);      // a0 which (0, 1, 2 both when changed, other both), a1 r, a2 g, a3 b, sp+16 alpha
GAMECODE_ROUTINE(text_init_once_80073728);
GAMECODE_ROUTINE(frame_callback_add_8007377C);  // a0 game routine
GAMECODE_ROUTINE(text_style_set_800737E4);      // a0 style id (20: the pulse between two styles)
GAMECODE_ROUTINE(empty_routine_800737DC);
GAMECODE_ROUTINE(empty_routine_80073FF8);
GAMECODE_ROUTINE(empty_routine_80074000);

// Measuring and drawing.
GAMECODE_ROUTINE(text_byte_length_80072934);    // a0 text, a1 character limit (negative: all) -> v0 bytes
GAMECODE_ROUTINE(text_draw_now_80072A38);       // s0 text, s7 byte limit (negative: none)
GAMECODE_ROUTINE(text_draw_string_80072DA4);    // a0 text, a1 character limit: drawn now or recorded
GAMECODE_ROUTINE(text_measure_800732AC);        // a0 text, a1 character limit -> v0 width
GAMECODE_ROUTINE(text_right_aligned_x_8007347C);// a0 text, a1 right edge -> v0 x
GAMECODE_ROUTINE(text_centered_x_800734AC);     // a0 text, a1 centre -> v0 x
GAMECODE_ROUTINE(text_draw_800734E0);           // a0 x, a1 y (-32768 keeps), a2 text
GAMECODE_ROUTINE(text_draw_styled_80073FBC);    // a0 x, a1 y, a2 style, a3 text

namespace gamecode::text {

// Text state.
inline constexpr uint32_t font = 0x800D'402Cu;            // u8 index into font_table
inline constexpr uint32_t x = 0x800D'3F2Au;               // s16, also where a newline returns
inline constexpr uint32_t y = 0x800D'3F78u;               // s16
inline constexpr uint32_t colors = 0x800D'3E38u;          // colour 0 RGBA, colour 1 RGBA
inline constexpr uint32_t letter_spacing = 0x800D'3E92u;  // s8
inline constexpr uint32_t line_gap = 0x800D'3E60u;        // s8
inline constexpr uint32_t level = 0x800B'EF4Cu;           // f32, negative = off
inline constexpr uint32_t render_flags = 0x800D'3F18u;    // s32: the render flags of a draw
inline constexpr uint32_t align = 0x800B'EF5Cu;           // s32: 0 left, 1 centred, 2 right
inline constexpr uint32_t pulse = 0x800F'AEFCu;           // f32 0..1
inline constexpr uint32_t pulse_style_a = 0x800B'EF68u;   // s32: weighs 1 - pulse
inline constexpr uint32_t pulse_style_b = 0x800B'EF64u;   // s32: weighs pulse
inline constexpr uint32_t pulse_registered = 0x800B'EF58u;   // u8
inline constexpr uint32_t frame_callbacks_ready = 0x800B'EF54u; // u8
inline constexpr uint32_t frame_callback_table = 0x800E'7C50u;  // 10 x u32
inline constexpr uint32_t frame_callback_slots = 10;
inline constexpr uint32_t style_table = 0x800B'EF6Cu;     // 8 bytes per style: colour 0, colour 1
inline constexpr uint32_t pulse_style = 20;
inline constexpr uint32_t blink_phase_update_routine = 0x8006'19FCu;
inline constexpr uint8_t default_channel = 230;

// Font record (16 bytes) at font_table + 16 x index.
inline constexpr uint32_t font_table = 0x800B'EE88u;
inline constexpr uint32_t font_size = 16;
inline constexpr uint32_t font_height_a = 2;        // s8: the line advance is a + b + default gap
inline constexpr uint32_t font_height_b = 3;        // s8
inline constexpr uint32_t font_line_gap = 4;        // s8: default of line_gap
inline constexpr uint32_t font_space_advance = 5;   // s8
inline constexpr uint32_t font_spacing = 6;         // s8: default of letter_spacing
inline constexpr uint32_t font_overlay_dx = 7;      // s8
inline constexpr uint32_t font_overlay_dy = 8;      // s8
inline constexpr uint32_t font_page_count = 9;      // u8
inline constexpr uint32_t font_pages = 12;          // u32: first page record

// Page record (20 bytes): one 4-bit intensity image holding codes first..last.
inline constexpr uint32_t page_size = 20;
inline constexpr uint32_t page_first = 0;           // u16
inline constexpr uint32_t page_last = 2;            // u16, inclusive
inline constexpr uint32_t page_w = 6;               // s16 texels
inline constexpr uint32_t page_h = 8;               // s16 texels
inline constexpr uint32_t page_image = 12;          // u32
inline constexpr uint32_t page_glyphs = 16;         // u32: 8-byte glyph records in code order

// Glyph record (8 bytes): s16 x0, y0, x1, y1, both corners inclusive; y1 = 0: no glyph;
// a negative x1 marks an overlay glyph whose right edge is -x1.
inline constexpr uint32_t glyph_size = 8;

inline constexpr uint32_t two_byte_marker = 0xFF;
inline constexpr uint32_t space = 0x20, newline = 0x0A;
inline constexpr int32_t keep_position = -32768;

// Recording.
inline constexpr uint32_t record_mode = 0x800B'EF48u;     // f32: 0 or more draws now, else records
inline constexpr uint32_t command_buffer = 0x800D'4428u;
inline constexpr uint32_t command_buffer_size = 1700;
inline constexpr uint32_t command_length = 0x800D'43D4u;  // s32
inline constexpr uint32_t recorder_ready = 0x800B'EF50u;  // u8
inline constexpr uint32_t recorded_font = 0x800E'7B34u;   // u8
inline constexpr uint32_t recorded_line_gap = 0x800E'7B99u;  // s8
inline constexpr uint32_t recorded_spacing = 0x800E'7B9Fu;   // s8
inline constexpr uint32_t recorded_x = 0x800E'7AD8u;      // s16
inline constexpr uint32_t recorded_y = 0x800E'7AF8u;      // s16
inline constexpr uint32_t recorded_level = 0x8024'00E0u;  // f32
inline constexpr uint32_t recorded_colors = 0x800E'79C0u; // 8 bytes
// Command opcodes: operand bytes follow, high byte first.
inline constexpr uint8_t op_font = 0, op_line_gap = 1, op_spacing = 2, op_position = 3, op_level = 4, op_colors = 5,
                         op_text = 6;
inline constexpr uint32_t recorded_text_limit = 255;   // the count byte's largest value

} // namespace gamecode::text
