#pragma once
// Curved track surfaces: the local point and frame over a curved road (polygons with flag
// 0x1000) and inside a tube section (flag 0x2000), worked out from the track section records
// once a flat test has found the polygon, and the small matrix turns they and the road
// placement use. Matrices are 3x3 floats by rows; row 1 is the surface normal.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a1 section index, a2 point, a3 local point out, sp+16 frame out (rows not normalised).
GAMECODE_ROUTINE(curved_road_refine_8006BDA8);
// a0 polygon, a1 section index, a2 point, a3 local point out, sp+16 frame out, sp+20 bound
// (float), sp+24 wheel index (never read).
GAMECODE_ROUTINE(tube_refine_8006C2B8);
// a2 matrix, f12 s, f14 c: each pair of rows turned from its old values.
GAMECODE_ROUTINE(matrix_rotate_y_8006BB60);   // row0 = c row0 + s row2; row2 = c row2 - s row0
GAMECODE_ROUTINE(matrix_rotate_x_8006C188);   // row1 = c row1 - s row2; row2 = s row1 + c row2
GAMECODE_ROUTINE(matrix_rotate_z_8006C220);   // row0 = c row0 - s row1; row1 = s row0 + c row1
GAMECODE_ROUTINE(matrix_heading_8006BBF8);    // a0 matrix, a1 float out: the heading angle

namespace gamecode::curved_surfaces {
// Constants of the game's data.
inline constexpr uint32_t heading_vertical = 0x800C'F79Cu;   // f32: |row 2 x| and |z| below it: take row 0
inline constexpr uint32_t tube_axis_epsilon = 0x800C'F7A8u;  // f64: no wall normal nearer the axis

// The tube reading of a section's fields at 84-96.
inline constexpr uint32_t tube_outer = 84;
inline constexpr uint32_t tube_flat = 88;
inline constexpr uint32_t tube_offset = 92;
inline constexpr uint32_t tube_length = 96;
inline constexpr float tube_wall_margin = 2.5f;  // R = outer - flat - 2.5
} // namespace gamecode::curved_surfaces
