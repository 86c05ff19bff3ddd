// Matrix-times-vector products and the game's tangent and arc tangent, in single precision in
// the game's order of operations: online play compares hashes of the physics they feed.
#include "gamecode/main_a/vector_arithmetic.hpp"

#include <cmath>

#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
namespace k = gamecode::vector_arithmetic;

extern "C" void vector_products_80054454(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = a_u32(ctx, reg::a0);
    uint32_t out = a_u32(ctx, reg::a1);
    uint32_t m = a_u32(ctx, reg::a2);
    for (uint32_t row = 0; row < 3; ++row) {
        // v is read again for every component: an output that overlaps v changes the later ones.
        float x = game_float(rdram, v), y = game_float(rdram, v + 4), z = game_float(rdram, v + 8);
        uint32_t r = m + 12 * row;
        game_float(rdram, out + 4 * row) =
            (game_float(rdram, r) * x + game_float(rdram, r + 4) * y) + game_float(rdram, r + 8) * z;
    }
}

extern "C" void float_tan_80054700(uint8_t* rdram, GameContext* ctx) {
    float x = freg(ctx, 12);
    if (std::fabs(x) > game_float(rdram, k::tan_limit)) {
        set_freg(ctx, 0, 0.0f);  // kept: beyond its limit the game's tangent is 0.0
        return;
    }
    GameStackFrame frame(ctx, 0x28);
    const uint32_t n_slot = frame.address(0x24), xi_slot = frame.address(0x20);

    // n: x (2/pi) rounded half away from zero.
    set_reg(ctx, reg::a1, n_slot);
    float fraction = call_float(rdram, ctx, float_round_integral_routine, x * game_float(rdram, k::tan_two_over_pi));
    float n = game_float(rdram, n_slot);
    if (std::fabs(fraction) >= 0.5f) {
        n = x >= 0.0f ? n + 1.0f : n - 1.0f;
    }
    set_reg(ctx, reg::a1, xi_slot);
    float xf = call_float(rdram, ctx, float_round_integral_routine, x);
    float xi = game_float(rdram, xi_slot);

    float r = ((xi - n * game_float(rdram, k::tan_half_pi_high)) + xf) - n * game_float(rdram, k::tan_half_pi_low);
    float numerator = r, denominator = 1.0f;
    if (!(std::fabs(r) < game_float(rdram, k::tan_small))) {
        auto p = [&](int i) { return game_float(rdram, k::tan_p + 4 * i); };
        auto q = [&](int i) { return game_float(rdram, k::tan_q + 4 * i); };
        float z = r * r;
        numerator = r + (z * (p(2) + z * (p(1) + z * p(0)))) * r;
        denominator = 1.0f + z * (q(3) + z * (q(2) + z * (q(1) + z * q(0))));
    }
    set_freg(ctx, 0, (trunc_to_s32(n) & 1) ? denominator / -numerator : numerator / denominator);
}

extern "C" void atan_kernel_800548C8(uint8_t* rdram, GameContext* ctx) {
    float x = freg(ctx, 12);
    auto u = [&](int i) { return game_float(rdram, k::atan_u + 4 * i); };
    auto d = [&](int i) { return game_float(rdram, k::atan_d + 4 * i); };
    float c = game_float(rdram, k::atan_c);
    float z = x * x;
    float numerator = c + z * (u(3) + z * (u(2) + z * (u(1) + z * u(0))));
    float denominator = c + z * (d(3) + z * (d(2) + z * (d(1) + z * (d(0) + z))));
    set_freg(ctx, 0, (numerator / denominator) * x);
}

extern "C" void atan_nonnegative_80054968(uint8_t* rdram, GameContext* ctx) {
    float x = freg(ctx, 12);
    float result;
    if (x < game_float(rdram, k::atan_lower)) {
        result = call_float(rdram, ctx, atan_kernel_800548C8, x);
    } else if (x > game_float(rdram, k::atan_upper)) {
        result = game_float(rdram, k::atan_half_pi) - call_float(rdram, ctx, atan_kernel_800548C8, 1.0f / x);
    } else {
        result = game_float(rdram, k::atan_quarter_pi) + call_float(rdram, ctx, atan_kernel_800548C8, (x - 1.0f) / (x + 1.0f));
    }
    set_freg(ctx, 0, result);
}

extern "C" void float_atan_80054A08(uint8_t* rdram, GameContext* ctx) {
    float x = freg(ctx, 12);
    if (x > 0.0f) {
        atan_nonnegative_80054968(rdram, ctx);
        return;
    }
    // Kept: the negations flip the sign bit, so atan(-0) is -0 and a negative x gives exactly
    // the negated result of its magnitude.
    set_freg(ctx, 0, flip_sign(call_float(rdram, ctx, atan_nonnegative_80054968, flip_sign(x))));
}
