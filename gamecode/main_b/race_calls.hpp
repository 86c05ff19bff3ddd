#pragma once
// Shared helpers of the race core's translated physics and collision code: float registers,
// three-float vectors in game memory, and the calls into the engine layer's routines (reached
// through the lookup, so that tests can fake them).
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "main_a/float_calls.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::main_b {

using main_a::bits_float;
using main_a::call_float;
using main_a::float_bits;
using main_a::freg;
using main_a::set_freg;
using ozarur::game_byte;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

// Engine-layer and boot routines the race core calls.
inline constexpr uint32_t vector_inverse_length_routine = 0x8005'91A8u;  // a0 v -> f0
inline constexpr uint32_t vector_length_routine = 0x8005'9248u;          // a0 v -> f0
inline constexpr uint32_t rotation_from_angles_routine = 0x8005'EBCCu;   // a0 angles, a1 matrix
inline constexpr uint32_t float_atan2_routine = 0x8005'C8E8u;            // f12 y, f14 x -> f0

inline float f32(uint8_t* rdram, uint32_t address) { return game_float(rdram, address); }
inline int32_t s16_reg(const GameContext* ctx, int r) { return int16_t(uint16_t(ctx->gpr[r])); }

struct Vec3 {
    float x, y, z;
};
inline Vec3 load_vec3(uint8_t* rdram, uint32_t address) {
    return {f32(rdram, address), f32(rdram, address + 4), f32(rdram, address + 8)};
}
inline void store_vec3(uint8_t* rdram, uint32_t address, Vec3 v) {
    game_float(rdram, address) = v.x;
    game_float(rdram, address + 4) = v.y;
    game_float(rdram, address + 8) = v.z;
}
inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The cross product a x b as the game forms it.
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline void copy_words(uint8_t* rdram, uint32_t destination, uint32_t source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        game_word(rdram, destination + 4 * i) = game_word(rdram, source + 4 * i);
    }
}

// out = m v (world to a local frame) through the engine layer's product.
inline void vector_products(uint8_t* rdram, GameContext* ctx, uint32_t v, uint32_t out, uint32_t m) {
    set_args(ctx, v, out, m);
    call_by_address(rdram, ctx, routine_address::vector_products);
}
inline void matrix3_copy(uint8_t* rdram, GameContext* ctx, uint32_t source, uint32_t destination) {
    set_args(ctx, source, destination);
    call_by_address(rdram, ctx, routine_address::matrix3_copy);
}
inline float vector_length(uint8_t* rdram, GameContext* ctx, uint32_t v) {
    set_args(ctx, v);
    call_by_address(rdram, ctx, vector_length_routine);
    return freg(ctx, 0);
}
inline float vector_inverse_length(uint8_t* rdram, GameContext* ctx, uint32_t v) {
    set_args(ctx, v);
    call_by_address(rdram, ctx, vector_inverse_length_routine);
    return freg(ctx, 0);
}

} // namespace gamecode::main_b
