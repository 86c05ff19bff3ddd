// The rounding-mode setter and the single-precision square root.
#include <cfenv>
#include <cmath>

#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;

// The processor's rounding-mode field is the host thread's rounding mode, so the setting
// follows the game thread that makes it and no other.
extern "C" void fpu_rounding_mode_set(uint8_t*, GameContext* ctx) {
    static constexpr int modes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(modes[a_u32(ctx, reg::a0) & 3]);
}

extern "C" void square_root_80011D50(uint8_t*, GameContext* ctx) {
    ctx->fpr[0].fl = std::sqrt(ctx->fpr[12].fl);
}
