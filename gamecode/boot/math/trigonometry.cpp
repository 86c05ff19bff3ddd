// Single-precision sine and cosine: a range reduction by multiples of pi and an odd
// polynomial, in double precision, with every coefficient read from the game's data.
#include <cmath>
#include <cstring>

#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_word;

namespace {

struct TrigConstants {
    uint32_t p1, p2, p3, p4, inv_pi, pi_high, pi_low, large_result;
};
constexpr TrigConstants sine_constants{0x8001C1A8, 0x8001C1B0, 0x8001C1B8, 0x8001C1C0,
                                       0x8001C1C8, 0x8001C1D0, 0x8001C1D8, 0x8001C1E0};
constexpr TrigConstants cosine_constants{0x8001C1F8, 0x8001C200, 0x8001C208, 0x8001C210,
                                         0x8001C218, 0x8001C220, 0x8001C228, 0x8001C230};
constexpr uint32_t nan_result = 0x8001C570;

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

double polynomial(uint8_t* rdram, const TrigConstants& k, double r) {
    double s = r * r;
    double p = ((game_double(rdram, k.p4) * s + game_double(rdram, k.p3)) * s + game_double(rdram, k.p2)) * s +
               game_double(rdram, k.p1);
    return r + (r * s) * p;
}

// Round half away from zero, through the toward-zero conversion.
int32_t nearest_multiple(double q) {
    return q >= 0.0 ? trunc_to_s32(q + 0.5) : trunc_to_s32(q - 0.5);
}

float reduced(uint8_t* rdram, const TrigConstants& k, double d, double m, int32_t n) {
    double r = (d - m * game_double(rdram, k.pi_high)) - m * game_double(rdram, k.pi_low);
    float y = float(polynomial(rdram, k, r));
    return (n & 1) ? -y : y;
}

} // namespace

extern "C" void sine(uint8_t* rdram, GameContext* ctx) {
    float x = ctx->fpr[12].fl;
    uint32_t bits = float_bits(x);
    // The game examines the argument through the caller's argument save area.
    game_word(rdram, a_u32(ctx, reg::sp)) = bits;
    uint32_t k = (bits >> 22) & 0x1FF;
    double d = x;
    float result;
    if (k < 0xFF) {
        result = k < 0xE6 ? x : float(polynomial(rdram, sine_constants, d));
    } else if (k < 0x136) {
        int32_t n = nearest_multiple(d * game_double(rdram, sine_constants.inv_pi));
        result = reduced(rdram, sine_constants, d, double(n), n);
    } else {
        result = std::isnan(x) ? game_float(rdram, nan_result) : game_float(rdram, sine_constants.large_result);
    }
    ctx->fpr[0].fl = result;
}

extern "C" void cosine(uint8_t* rdram, GameContext* ctx) {
    float x = ctx->fpr[12].fl;
    uint32_t bits = float_bits(x);
    game_word(rdram, a_u32(ctx, reg::sp)) = bits;
    uint32_t k = (bits >> 22) & 0x1FF;
    float result;
    if (k >= 0x136) {
        result = std::isnan(x) ? game_float(rdram, nan_result) : game_float(rdram, cosine_constants.large_result);
    } else {
        float a = 0.0f < x ? x : -x;
        double d = a;
        double q = d * game_double(rdram, cosine_constants.inv_pi) + 0.5;
        int32_t n = nearest_multiple(q);
        result = reduced(rdram, cosine_constants, d, double(n) - 0.5, n);
    }
    ctx->fpr[0].fl = result;
}
