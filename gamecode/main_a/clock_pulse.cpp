// Seconds since start-up and the text pulse derived from them.
#include "gamecode/main_a/clock_pulse.hpp"

#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
using ozarur::game_word;
namespace k = gamecode::clock_pulse;

namespace {

float ull_to_float(uint8_t* rdram, GameContext* ctx, uint32_t high, uint32_t low) {
    set_args(ctx, high, low);
    call_by_address(rdram, ctx, k::ull_to_float_routine);
    return freg(ctx, 0);
}

} // namespace

extern "C" void clock_seconds_800619B4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    call_by_address(rdram, ctx, k::get_time_routine);
    float time = ull_to_float(rdram, ctx, a_u32(ctx, reg::v0), a_u32(ctx, reg::v1));
    float rate = ull_to_float(rdram, ctx, game_word(rdram, k::counter_rate), game_word(rdram, k::counter_rate + 4));
    set_freg(ctx, 0, time / rate);
}

extern "C" void blink_phase_update_800619FC(uint8_t* rdram, GameContext* ctx) {
    clock_seconds_800619B4(rdram, ctx);
    float& pulse = game_float(rdram, k::text_pulse);
    float x = 2.0f * freg(ctx, 0);
    pulse = x;
    float fraction = x - float(trunc_to_s32(x));
    pulse = fraction;
    // Exactly 0.5 is not folded: the pulse peaks at 1.0 there.
    if (fraction > 0.5f) {
        pulse = 1.0f - fraction;
    }
    pulse = 2.0f * pulse;
}
