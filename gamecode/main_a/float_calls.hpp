#pragma once
// Single-precision registers and calls of float routines for the engine layer's translated code:
// a float argument travels in f12 (f14 second), a float result comes back in f0.
#include <bit>
#include <cstdint>

#include "gamecode/game_calls.hpp"

namespace gamecode::main_a {

// Boot-segment routines the engine layer calls (built elsewhere: reached through the lookup).
inline constexpr uint32_t sine_routine = 0x8000'76F0u;
inline constexpr uint32_t cosine_routine = 0x8000'78B0u;
inline constexpr uint32_t float_round_integral_routine = 0x8000'3994u;  // f12, a1 -> integral part; f0 fraction

inline float freg(const GameContext* ctx, int n) { return ctx->fpr[n].fl; }
inline void set_freg(GameContext* ctx, int n, float value) { ctx->fpr[n].fl = value; }

inline uint32_t float_bits(float value) { return std::bit_cast<uint32_t>(value); }
inline float bits_float(uint32_t bits) { return std::bit_cast<float>(bits); }
inline float flip_sign(float value) { return bits_float(float_bits(value) ^ 0x8000'0000u); }

// f0 of `routine` called with f12 = x.
inline float call_float(uint8_t* rdram, GameContext* ctx, GameFunction* routine, float x) {
    set_freg(ctx, 12, x);
    routine(rdram, ctx);
    return freg(ctx, 0);
}
inline float call_float(uint8_t* rdram, GameContext* ctx, uint32_t vram, float x) {
    set_freg(ctx, 12, x);
    call_by_address(rdram, ctx, vram);
    return freg(ctx, 0);
}

// The dead band of the matrix rotations: an angle within [lower, upper] (the two floats at
// `band`), or a NaN, turns nothing, so the matrix stays bit for bit as it was (kept).
inline bool in_dead_band(uint8_t* rdram, uint32_t band, float angle) {
    return !(angle < ozarur::game_float(rdram, band)) && !(angle > ozarur::game_float(rdram, band + 4));
}

// Sine and cosine of an angle through the boot segment's routines, sine first.
struct SineCosine {
    float s, c;
};
inline SineCosine sine_cosine(uint8_t* rdram, GameContext* ctx, float angle) {
    float s = call_float(rdram, ctx, sine_routine, angle);
    return {s, call_float(rdram, ctx, cosine_routine, angle)};
}

// The axis rotations: with the angle in f12 and the matrix in a1, unless the angle lies in the
// dead band, each column's pair (row `first`, row `second`) becomes `turn`(s, c, old first, old
// second), both formed before either is stored.
struct TurnedPair {
    float first, second;
};
template <class Turn>
void turn_rows(uint8_t* rdram, GameContext* ctx, uint32_t band, uint32_t first, uint32_t second, Turn turn) {
    float angle = freg(ctx, 12);
    uint32_t m = a_u32(ctx, reg::a1);
    if (in_dead_band(rdram, band, angle)) {
        return;
    }
    GameStackFrame frame(ctx, 0x30);
    auto [s, c] = sine_cosine(rdram, ctx, angle);
    for (uint32_t column = 0; column < 3; ++column) {
        float& a = ozarur::game_float(rdram, m + 12 * first + 4 * column);
        float& b = ozarur::game_float(rdram, m + 12 * second + 4 * column);
        TurnedPair turned = turn(s, c, a, b);
        a = turned.first;
        b = turned.second;
    }
}

} // namespace gamecode::main_a
