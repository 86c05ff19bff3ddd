// The compiler's 64-bit arithmetic routines of the game's boot section.
#include <cfenv>
#include <cstdint>
#include <limits>

#include "ozarur/replacements.hpp"

namespace ozarur {

namespace {
uint64_t first(const GameContext* ctx) { return (uint64_t(arg_u32(*ctx, reg::a0)) << 32) | arg_u32(*ctx, reg::a1); }
uint64_t second(const GameContext* ctx) { return (uint64_t(arg_u32(*ctx, reg::a2)) << 32) | arg_u32(*ctx, reg::a3); }
void result64(GameContext* ctx, uint64_t value) {
    set_gpr32(*ctx, reg::v0, uint32_t(value >> 32));
    set_gpr32(*ctx, reg::v1, uint32_t(value));
}
} // namespace

// x86 traps on a zero divisor (and on the one signed overflow); the game never divides by zero,
// so any result will do as long as the program goes on.
void ull_div_zarnik(uint8_t*, GameContext* ctx) {
    uint64_t divisor = second(ctx);
    result64(ctx, divisor == 0 ? 0 : first(ctx) / divisor);
}

void ll_div_zarnik(uint8_t*, GameContext* ctx) {
    int64_t dividend = int64_t(first(ctx));
    int64_t divisor = int64_t(second(ctx));
    if (divisor == 0) {
        result64(ctx, 0);
    } else if (divisor == -1) {
        result64(ctx, 0 - uint64_t(dividend));  // wraps for the smallest value, as MIPS does
    } else {
        result64(ctx, uint64_t(dividend / divisor));
    }
}

void ull_rem_zarnik(uint8_t*, GameContext* ctx) {
    uint64_t divisor = second(ctx);
    result64(ctx, divisor == 0 ? first(ctx) : first(ctx) % divisor);
}

void ll_mul_zarnik(uint8_t*, GameContext* ctx) { result64(ctx, first(ctx) * second(ctx)); }

void ull_to_double_zarnik(uint8_t*, GameContext* ctx) { ctx->fpr[0].d = double(first(ctx)); }

void ull_to_float_zarnik(uint8_t*, GameContext* ctx) {
    // The game's rounding mode may be toward zero at this point; this conversion rounds to nearest.
    int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    float value = float(first(ctx));
    std::fesetround(mode);
    ctx->fpr[0].fl = value;
}

void ll_lshift_zarnik(uint8_t*, GameContext* ctx) { result64(ctx, first(ctx) << (arg_u32(*ctx, reg::a2) & 63)); }

} // namespace ozarur
