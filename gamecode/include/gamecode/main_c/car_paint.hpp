#pragma once
// Car paint and decals: a car's 256-colour palette recoloured in its paint areas, blend tables
// and blended colours in its spare palette entries, and decals stamped into its colour-indexed
// textures through those tables.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Paint.
GAMECODE_ROUTINE(paint_work_release_80083A64);
GAMECODE_ROUTINE(colour_blend_80084D64);         // a0 weight, a1 colour x, a2 colour y -> v0
GAMECODE_ROUTINE(colour_luminance_80084E24);     // a0 colour -> v0 0..255
GAMECODE_ROUTINE(colour_tint_80084E74);          // a1 colour, a2 base colour -> v0
GAMECODE_ROUTINE(paint_blend_build_80084EDC);    // a0 decal colours n, a1 / a2 decal colours
GAMECODE_ROUTINE(paint_colour_set_8008547C);     // a0 index 0..2, a1 colour
GAMECODE_ROUTINE(paint_remap_init_800854AC);     // a0 luminance palette, a1 target, a2 description
// a0 car, a1 car id, a2 / a3 paint styles A, B; sp+0x10 decal style C, sp+0x14 colour index D,
// sp+0x18 shared-palette flag E.
GAMECODE_ROUTINE(car_paint_build_8008582C);

// Decals.
GAMECODE_ROUTINE(decal_stamp_scaled_80083B04);   // the blit record of the current work area
GAMECODE_ROUTINE(decal_noop_80083F48);
// a0 destination handle, a1 pixels or 0, a2 decal handle, a3 x; sp+0x10 y, sp+0x14 / sp+0x18
// scales (f32), sp+0x1C blend table.
GAMECODE_ROUTINE(decal_stamp_80083F50);
// a0 car, t0 style, fp slot (left as the slot within its side), s2 name buffer, s3 / s4 x and y
// bytes, s5 / s6 scale floats, caller's sp+0x10 handle word -> v0 texture record or 0.
GAMECODE_ROUTINE(decal_select_800843EC);

namespace gamecode::car_paint {

inline constexpr uint32_t paint_work = 0x8010'C06Cu;
inline constexpr uint32_t source_palette = 0x8010'C054u;
inline constexpr uint32_t target_palette = 0x8010'C060u;
inline constexpr uint32_t paint_work_end = 0x800C'561Cu;
inline constexpr uint32_t colour_table = 0x8010'C180u;     // u32 per entry, colour in the low half
inline constexpr uint32_t base_palette = 0x8011'9648u;     // 512 bytes
inline constexpr uint32_t description_all = 0x800C'5670u;
inline constexpr uint32_t description_car_21 = 0x800C'5698u;
inline constexpr uint32_t painted_flags = 0x8019'9550u;    // u8 per car
inline constexpr uint32_t game_mode = 0x8010'C0D0u;        // s32; 2 the single-view mode
inline constexpr uint32_t single_view_mode = 2;

// Paint work area (5696 bytes at the bottom of the arena).
inline constexpr uint32_t work_size = 5696;
inline constexpr uint32_t remap = 0x0000;         // 256 x {mode byte, parameter}
inline constexpr uint32_t blend_tables = 0x0200;  // 2 x 512: half h at + 0x100 h
inline constexpr uint32_t free_list = 0x0600;     // s16 palette indices
inline constexpr uint32_t paint_colours = 0x1600; // u16 x 3
inline constexpr uint32_t decal_colours = 0x1606; // u16 x 2
inline constexpr uint32_t blit = 0x160C;          // 48-byte blit record
inline constexpr uint32_t levels = 0x163C;        // s32 m, coverage levels

// Mode byte bits.
inline constexpr uint8_t mode_free = 0x10, mode_area0 = 0x20, mode_area1 = 0x40;

// Blit record.
namespace blit_record {
inline constexpr uint32_t destination = 0x00, destination_copy = 0x04, decal = 0x08;
inline constexpr uint32_t destination_width = 0x0C, destination_height = 0x10;
inline constexpr uint32_t decal_width = 0x14, decal_height = 0x18;
inline constexpr uint32_t x = 0x1C, y = 0x20, table = 0x24, scale_x = 0x28, scale_y = 0x2C;
} // namespace blit_record

// Decal selection data.
inline constexpr uint32_t car_id_names = 0x8021'B000u;      // u32 per car id
inline constexpr uint32_t style_names = 0x800C'6518u;       // u32 per decal style
inline constexpr uint32_t decal_offsets = 0x800C'6230u;     // s8 [id][6]
inline constexpr uint32_t decal_stretches = 0x800C'62B4u;   // f32 [id][6]
inline constexpr uint32_t own_texture_format = 0x800C'F2BCu;
inline constexpr uint32_t pair_decal_format = 0x800C'F2B0u;
inline constexpr uint32_t odd_slot_format = 0x800C'F2C8u;
inline constexpr uint32_t smallest_scale = 0x800C'FA3Cu;    // f32

} // namespace gamecode::car_paint
