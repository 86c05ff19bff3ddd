#pragma once
// 2-D drawing of the HUD, the menus and the text: the render state kept in game memory (render
// flags, render mode, primitive depth, the palette or colours last loaded, the clip window),
// textured and flat rectangles, and texture loads. Each routine appends RDP commands (F3DEX2
// encoding, two words each) at `display_list_head` and emits a state command only when the
// recorded state differs from the one asked for.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Render state.
GAMECODE_ROUTINE(render_mode_set_80055944);     // a0 mode 0..4 (others: nothing emitted, still stored)
GAMECODE_ROUTINE(render_flags_set_80055E50);    // a0 bits
GAMECODE_ROUTINE(render_flags_clear_80058828);  // a0 bits
GAMECODE_ROUTINE(prim_depth_set_80058A9C);      // a0 depth (low half); then flag 0x10
GAMECODE_ROUTINE(prim_alpha_set_800587D0);      // a0 alpha; stores a0 at the caller's sp + 0
GAMECODE_ROUTINE(render_state_set_8005858C);    // a0 key, a1 format, a2 size, a3 palette -> v0 2 when a0 is the key, else 0
GAMECODE_ROUTINE(clip_rect_set_80058AFC);       // a0 left, a1 top, a2 right, a3 bottom

// Rectangles.
GAMECODE_ROUTINE(texture_rect_draw_80055000);   // a0 x0, a1 y0, a2 x1, a3 y1, sp+16 s, sp+20 t
GAMECODE_ROUTINE(fill_rect_draw_800588DC);      // a0 x0, a1 y0, a2 x1, a3 y1, sp+16 colour address

// Texture loads.
GAMECODE_ROUTINE(tile_mask_bits_80055868);      // a0 texel count -> v0 0..10
// a0 image, a1 format, a2 size, a3 width; stack words (low halves) 5 height, 6 s0, 7 t0, 8 s1,
// 9 t1, 10 palette, word 11 region flag. A whole-width load writes its row count over the low
// half of the caller's fifth argument word, as the game's code does.
GAMECODE_ROUTINE(texture_load_80055F78);

namespace gamecode::draw_2d {

inline constexpr uint32_t display_list_head = 0x8012'5ABCu;   // u32: next free command
inline constexpr uint32_t render_flags = 0x8011'8FA8u;        // s32
inline constexpr uint32_t render_mode = 0x8011'9884u;         // s32: 0..4, -1 after flat colour
inline constexpr uint32_t prim_depth_current = 0x8011'9420u;  // u16
inline constexpr uint32_t render_state_key = 0x8011'CA88u;    // s32: key of the last render_state_set
inline constexpr uint32_t prim_env_colors = 0x800B'D3C0u;     // primitive RGBA, environment RGBA
inline constexpr uint32_t clip_left = 0x8011'8FB8u;           // s32, inclusive
inline constexpr uint32_t clip_top = 0x8011'900Cu;
inline constexpr uint32_t clip_right = 0x8011'8FC0u;
inline constexpr uint32_t clip_bottom = 0x8011'9218u;
inline constexpr uint32_t screen_margin_x = 0x8002'3058u;     // s16
inline constexpr uint32_t screen_margin_y = 0x8002'305Au;     // s16
inline constexpr uint32_t draw_offset_x = 0x8002'2FECu;       // s16, added after clipping
inline constexpr uint32_t draw_offset_y = 0x8002'2FEEu;       // s16

inline constexpr uint32_t texture_cache_address = 0x8011'9638u;  // u32: data address last loaded
inline constexpr uint32_t texture_cache_bounds = 0x8011'9640u;   // u64 key of the region, 0 = whole width
inline constexpr uint32_t tlut_mode = 0x8011'9630u;              // s32: 1 while palette lookup is on

// Bits of render_flags.
inline constexpr uint32_t flag_alpha_compare = 0x0001;
inline constexpr uint32_t flag_flipped = 0x0002;
inline constexpr uint32_t flag_mirror_s = 0x0004;
inline constexpr uint32_t flag_mirror_t = 0x0008;
inline constexpr uint32_t flag_prim_depth = 0x0010;
inline constexpr uint32_t flag_prim_alpha = 0x0020;
inline constexpr uint32_t flag_flat_color = 0x4000;
inline constexpr uint32_t flag_half_step = 0x8000;

// Image formats of texture_load's a1 (5: colour-indexed drawn with a second tile) and sizes.
inline constexpr uint32_t format_rgba = 0, format_ci = 2, format_ia = 3, format_i = 4, format_ci_two_tiles = 5;
inline constexpr uint32_t size_4bit = 0, size_8bit = 1, size_16bit = 2, size_32bit = 3;

} // namespace gamecode::draw_2d
