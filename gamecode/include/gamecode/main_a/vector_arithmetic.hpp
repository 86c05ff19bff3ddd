#pragma once
// The engine's smallest numeric routines: the matrix-times-vector product the physics, the
// collision code and the projection call everywhere, and the game's own single-precision
// tangent and arc tangent. No state; the coefficients are read from the game's data on every call.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(vector_products_80054454);   // a0 v, a1 out, a2 M: out[k] = row k of M . v
GAMECODE_ROUTINE(float_tan_80054700);         // f12 x -> f0
GAMECODE_ROUTINE(atan_kernel_800548C8);       // f12 small x -> f0
GAMECODE_ROUTINE(atan_nonnegative_80054968);  // f12 x >= 0 -> f0
GAMECODE_ROUTINE(float_atan_80054A08);        // f12 x -> f0

namespace gamecode::vector_arithmetic {
// Coefficients in the game's read-only data (singles).
inline constexpr uint32_t tan_limit = 0x800C'F3CCu;
inline constexpr uint32_t tan_two_over_pi = 0x800C'F3D0u;
inline constexpr uint32_t tan_half_pi_high = 0x800C'F3D4u;
inline constexpr uint32_t tan_half_pi_low = 0x800C'F3D8u;
inline constexpr uint32_t tan_small = 0x800C'F3DCu;
inline constexpr uint32_t tan_p = 0x800C'F3E0u;       // p0, p1, p2
inline constexpr uint32_t tan_q = 0x800C'F3ECu;       // q0, q1, q2, q3
inline constexpr uint32_t atan_c = 0x800C'F3FCu;
inline constexpr uint32_t atan_u = 0x800C'F400u;      // u0..u3
inline constexpr uint32_t atan_d = 0x800C'F410u;      // d0..d3
inline constexpr uint32_t atan_lower = 0x800C'F420u;
inline constexpr uint32_t atan_upper = 0x800C'F424u;
inline constexpr uint32_t atan_half_pi = 0x800C'F428u;
inline constexpr uint32_t atan_quarter_pi = 0x800C'F42Cu;
} // namespace gamecode::vector_arithmetic
