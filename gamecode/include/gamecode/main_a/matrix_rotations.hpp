#pragma once
// A 3x3 orientation turned about its own x or y axis, and three angles applied in the order y,
// x, z (with the z rotation of the vector helpers). An angle inside a routine's dead band, or a
// NaN, leaves the matrix untouched.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(matrix_rotate_x_8005EA7C);       // f12 angle, a1 matrix: rows 1 and 2 turn about row 0
GAMECODE_ROUTINE(matrix_rotate_y_8005EB24);       // f12 angle, a1 matrix: rows 0 and 2 turn about row 1
GAMECODE_ROUTINE(rotation_from_angles_8005EBCC);  // a0 angles (x, y, z), a1 matrix

namespace gamecode::matrix_rotations {
inline constexpr uint32_t rotate_x_band = 0x800C'F678u;  // lower, upper
inline constexpr uint32_t rotate_y_band = 0x800C'F680u;
} // namespace gamecode::matrix_rotations
