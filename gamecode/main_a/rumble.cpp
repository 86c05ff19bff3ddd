// Rumble: a level of 10 or more keeps the motor on, levels 1 to 9 follow a ten-step pattern of
// the game's data, and the driven level falls by one step per tick so that rumble fades out.
#include "gamecode/main_a/rumble.hpp"

#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::rumble;
using sound::call1;
using sound::call3;
using gamecode::s16_at;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

inline constexpr sound::TokenLock si_token_lock{si_lock, si_lock_slot, si_lock_created};

uint32_t pak(uint32_t p) { return pak_records + 104 * p; }

bool motor_call(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t p) {
    return call1(rdram, ctx, routine, pak(p)) == 0;
}

// A motor start or stop; on failure the pak is set up again and the call tried once more, but
// only one such retry is made in a tick, for the first port that fails.
bool motor_call_with_retry(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t p, bool& retried) {
    while (!motor_call(rdram, ctx, routine, p)) {
        if (retried) {
            return false;
        }
        if (call3(rdram, ctx, sound::routine::motor_init, controller_si_queue, pak(p), p) != 0) {
            return false;
        }
        retried = true;
    }
    return true;
}

} // namespace

extern "C" void rumble_lock_release_80063DA8(uint8_t* rdram, GameContext* ctx) {
    sound::lock_give(rdram, ctx, si_token_lock);
}

extern "C" void rumble_nop_80063DD4(uint8_t*, GameContext*) {}

extern "C" void rumble_lock_acquire_80063DDC(uint8_t* rdram, GameContext* ctx) {
    sound::lock_take(rdram, ctx, si_token_lock, true);
}

extern "C" void rumble_tick_80063E4C(uint8_t* rdram, GameContext* ctx) {
    bool allowed = a_u32(ctx, reg::a0) != 0;
    int32_t divider = sound::s32_at(rdram, tick_divider);
    if (divider <= 0) {
        game_word(rdram, tick_divider) = uint32_t(divider + 1);
        return;
    }
    game_word(rdram, tick_divider) = 0;

    sound::lock_take(rdram, ctx, si_token_lock, true);
    bool retried = false;
    for (uint32_t p = 0; p < 4; ++p) {
        if ((game_byte(rdram, paks_ready) & (1u << p)) == 0) {
            continue;
        }
        int32_t ph = s16_at(rdram, phase + 2 * p) + 1;
        if (ph >= 10) {
            ph = 0;
        }
        game_half(rdram, phase + 2 * p) = uint16_t(ph);

        int32_t requested = int8_t(game_byte(rdram, requested_level + p));
        if (requested > 40) {
            requested = 40;
        }
        int32_t driven = int8_t(game_byte(rdram, driven_level + p));
        int32_t level = requested < driven ? driven - 1 : requested;
        game_byte(rdram, driven_level + p) = uint8_t(level);

        bool run = allowed && level >= 1 &&
                   (level >= 10 || ((game_half(rdram, patterns + 2 * uint32_t(level)) >> ph) & 1) != 0);
        bool on = game_byte(rdram, motor_on + p) != 0;
        if (run && !on) {
            if (motor_call_with_retry(rdram, ctx, sound::routine::motor_start, p, retried)) {
                game_byte(rdram, motor_on + p) = 1;
            }
        } else if (!run && on) {
            if (!allowed) {
                call3(rdram, ctx, sound::routine::motor_init, controller_si_queue, pak(p), p);
            }
            if (motor_call_with_retry(rdram, ctx, sound::routine::motor_stop, p, retried)) {
                game_byte(rdram, motor_on + p) = 0;
            }
        }
    }
    sound::lock_give(rdram, ctx, si_token_lock);
}

extern "C" void rumble_thread_main_800640F4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x30);
    uint32_t client = frame.address(0x20);
    uint32_t message = frame.address(0x2C);
    os::create_mesg_queue(rdram, ctx, retrace_queue, retrace_slot, 1);
    call3(rdram, ctx, sound::routine::masked_list_insert, sound::scheduler, client, retrace_queue);
    for (;;) {
        os::recv_message(rdram, ctx, retrace_queue, message, 1);
        bool allowed = game_half(rdram, race_running) != 0 && sound::s32_at(rdram, game_mode) == 3;
        set_args(ctx, allowed ? 1 : 0);
        rumble_tick_80063E4C(rdram, ctx);
    }
}
