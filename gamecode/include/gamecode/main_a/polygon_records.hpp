#pragma once
// Free-standing textured polygons (up to four vertices) that game code and the front-end screens
// build outside the models: a pool of 88-byte records, the routine that takes a free one, the
// routine that fills or refills one, and one-line header field writers.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 record, a1 count (0 keeps), a2 points or 0, a3 image handle (-1 none, below -1 keeps),
// sp+16 colour address or 0, sp+20 flags in its low half (0 keeps) -> v0 count, 0 when not
// positive. Stores a3 at the caller's sp + 12.
GAMECODE_ROUTINE(polygon_set_80053D28);
// a0 count, a1 points, a2 image handle, a3 colour address, sp+16 flags -> v0 record, 0 when all
// 1024 records are in use.
GAMECODE_ROUTINE(polygon_set_batch_80054010);
// a0 record (a1 bits or tag; stored at the caller's sp + 4).
GAMECODE_ROUTINE(polygon_clear_80053CC8);
GAMECODE_ROUTINE(polygon_flags_set_80053CD0);
GAMECODE_ROUTINE(polygon_flags_clear_80053CE4);
GAMECODE_ROUTINE(polygon_bit15_clear_80053CFC);
GAMECODE_ROUTINE(polygon_bit15_set_80053D0C);
GAMECODE_ROUTINE(polygon_tag_set_80053D1C);

namespace gamecode::polygon_record {

inline constexpr uint32_t table = 0x80AC'A000u;     // polygon_table
inline constexpr uint32_t size = 88;
inline constexpr uint32_t capacity = 1024;          // up to the overlay display lists at 0x80AE0000
constexpr uint32_t address(uint32_t r) { return table + size * r; }

inline constexpr uint32_t vertex_count = 0x00;      // s16, 0 = nothing to draw
inline constexpr uint32_t flags = 0x02;             // u16, 0 = free
inline constexpr uint32_t image_handle = 0x04;      // s16, bank * 1024 + index, -1 untextured
inline constexpr uint32_t tag = 0x06;               // s16
inline constexpr uint32_t vertices = 0x08;          // 4 x 20 bytes
inline constexpr uint32_t vertex_size = 20;
inline constexpr uint32_t vertex_x = 0x00, vertex_y = 0x04, vertex_z = 0x08;   // f32
inline constexpr uint32_t vertex_s = 0x0C, vertex_t = 0x0E;                    // s16, 10.5
inline constexpr uint32_t vertex_color = 0x10;                                 // u32 RGBA

inline constexpr uint32_t flag_mirrored = 0x0080;
inline constexpr uint32_t flag_flat_points = 0x4000;   // x and y copied unscaled, z kept

inline constexpr uint32_t polygon_count = 0x800F'AEF0u;       // s32: one past the highest handed out
inline constexpr uint32_t polygon_count_peak = 0x800F'AEF4u;  // s32
inline constexpr uint32_t track_mirrored = 0x800D'0190u;      // u8

} // namespace gamecode::polygon_record
