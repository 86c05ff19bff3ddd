#pragma once
// The engine's small float helpers: the game's random generator, vector lengths and
// normalisation, an orientation built from a forward vector, rotation matrices from angles, the
// rotation of a matrix about its own z axis, arc tangents of two arguments, an arc sine and the
// angles of a direction. Matrices follow the instance records' convention (rows are the local
// axes, a row vector multiplies on the left).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(game_rand_80059100);                 // v0 = 0..32767
GAMECODE_ROUTINE(game_rand_float_80059130);           // f12 scale -> f0 = r f12 / 32768
GAMECODE_ROUTINE(inverse_sqrt_clamped_80059178);      // f12 -> f0 = 1 / sqrt(max(f12, c))
GAMECODE_ROUTINE(vector_inverse_length_800591A8);     // a0 vector -> f0
GAMECODE_ROUTINE(vector_normalize_800591F8);          // a0 source, a1 destination (may be a0)
GAMECODE_ROUTINE(vector_length_80059248);             // a0 vector -> f0
GAMECODE_ROUTINE(float_matrix_build_80059274);        // a0 forward, a1 matrix; a2 := a0
GAMECODE_ROUTINE(instance_transform_aim_800593F4);    // a0 instance, f12/f14/f16 forward, f20/f22/f24 position
GAMECODE_ROUTINE(vector_transform_mirrored_80059AE0); // a0 v, a1 out, a2 matrix
GAMECODE_ROUTINE(vector3_length_of_args_80059B7C);    // f12 x, f14 y, a2 z bits -> f0
GAMECODE_ROUTINE(matrix3_scale_8005A340);             // a0 source, a1 out, a2 scale bits
GAMECODE_ROUTINE(angles_to_matrix_8005A3B4);          // a0 out, a1 three angles
GAMECODE_ROUTINE(matrix_rotate_z_8005ADFC);           // f12 angle, a1 matrix
GAMECODE_ROUTINE(float_atan2_8005C8E8);               // f12 y, f14 x -> f0
GAMECODE_ROUTINE(empty_routine_8005C9F4);
GAMECODE_ROUTINE(arcsine_8005C9FC);                   // f12 x -> f0 and f12
GAMECODE_ROUTINE(vector_to_angles_8005CB74);          // a0 direction, a1 heading or 0, a2 pitch or 0

namespace gamecode::vector_helpers {
inline constexpr uint32_t game_rand_state = 0x800B'D808u;       // s32
inline constexpr uint32_t rand_multiplier = 1103515245u;
inline constexpr uint32_t rand_increment = 12345u;

// Constants of the game's data (singles unless marked).
inline constexpr uint32_t inverse_sqrt_min = 0x800C'F450u;
inline constexpr uint32_t inverse_length_min = 0x800C'F454u;
inline constexpr uint32_t fallback_axis_length = 0x800C'F458u;  // double
inline constexpr uint32_t fallback_x_axis = 0x800C'A2B8u;       // three singles
inline constexpr uint32_t rotate_z_band = 0x800C'F490u;         // lower, upper
inline constexpr uint32_t atan2_vertical = 0x800C'F4CCu;        // y positive, y negative
inline constexpr uint32_t atan2_behind = 0x800C'F4D4u;          // y not negative, y negative
inline constexpr uint32_t arcsine_constants = 0x800C'F4DCu;     // threshold, large result, c1..c10
inline constexpr uint32_t angles_arcsine_constants = 0x800C'F50Cu;
inline constexpr uint32_t arcsine_offsets = 0x800C'F384u;       // magnitudes up to 0.5, above

// The game's arc sine, inlined by several routines each with its own constants at `base`
// (threshold, result for magnitude 1 or more, then c1..c10) and the shared offsets above.
float arcsine_with(uint8_t* rdram, float x, uint32_t base);
} // namespace gamecode::vector_helpers
