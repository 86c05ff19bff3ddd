// Splitting a float or double into its integral part (stored through a pointer) and its
// fraction (returned in f0). The rounding trick runs in the thread's current rounding mode,
// which the game keeps at nearest; the steps are the game's, including the sign of zeros.
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;

namespace {

template <typename Real>
Real split(Real x, Real two_to_mantissa, Real& integral) {
    Real a = x > Real(0) ? x : -x;
    if (a >= two_to_mantissa) {
        integral = x;
        return Real(0);
    }
    volatile Real sum = a + two_to_mantissa;
    Real t = sum - two_to_mantissa;
    if (t > a) {
        t = t - Real(1);
    }
    if (!(t > Real(0))) {
        t = -t;
    }
    if (x - t == Real(1)) {
        t = t + Real(1);
    }
    if (x >= Real(0)) {
        integral = t;
        return x - t;
    }
    integral = -t;
    return x + t;
}

} // namespace

extern "C" void double_split_800037D0(uint8_t* rdram, GameContext* ctx) {
    double integral = 0.0;
    double fraction = split(ctx->fpr[12].d, 4503599627370496.0, integral);
    ozarur::game_double(rdram, a_u32(ctx, reg::a2), integral);
    ctx->fpr[0].d = fraction;
}

extern "C" void float_split_80003994(uint8_t* rdram, GameContext* ctx) {
    float integral = 0.0f;
    float fraction = split(ctx->fpr[12].fl, 8388608.0f, integral);
    ozarur::game_float(rdram, a_u32(ctx, reg::a1)) = integral;
    ctx->fpr[0].fl = fraction;
}
