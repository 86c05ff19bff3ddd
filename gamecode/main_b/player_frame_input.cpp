// The input step of a game frame: the controllers' pressed, held and auto-repeated masks with
// their summaries, each player slot's masks, and the two per-car steps that follow a human
// player's input (gear selection and the response factor); and the game clock in seconds.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_input.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::player_input;

namespace {

inline constexpr uint32_t object_speed = 0xE0;   // s16 in the car object record, quarter units

uint32_t pal_index(uint8_t* rdram) { return game_word(rdram, tv_type) == 0 ? 1 : 0; }

void or_half(uint8_t* rdram, uint32_t address, uint32_t bits) { game_half(rdram, address) |= uint16_t(bits); }

void controller_step(uint8_t* rdram, uint32_t c) {
    uint32_t held = game_half(rdram, held_buttons + 2 * c);
    if (held != 0) {
        game_word(rdram, last_activity) = game_word(rdram, loop_counter);
    }
    uint32_t pressed = game_half(rdram, pending_buttons + 2 * c);
    game_half(rdram, pressed_buttons + 2 * c) = uint16_t(pressed);
    game_half(rdram, pending_buttons + 2 * c) = 0;
    or_half(rdram, all_pressed, pressed);
    or_half(rdram, all_held, held);
    uint32_t repeat = 0;
    for (uint32_t b = 0; b < 16; ++b) {
        uint32_t counter = hold_counters + 16 * c + b;
        uint8_t n = (held & (1u << b)) != 0 ? uint8_t(game_byte(rdram, counter) + 1) : 0;
        if (n == 1 || n == 6) {
            n = 1;
            repeat |= 1u << b;
        }
        game_byte(rdram, counter) = n;
    }
    game_half(rdram, repeat_buttons + 2 * c) = uint16_t(repeat);
    or_half(rdram, all_repeat, repeat);
    if (game_byte(rdram, controller_flags + c) != 0) {
        or_half(rdram, flagged_pressed, pressed);
        or_half(rdram, flagged_held, held);
        or_half(rdram, flagged_repeat, repeat);
    }
}

void freeze_step(uint8_t* rdram) {
    game_byte(rdram, input_freeze) = uint8_t(game_byte(rdram, input_freeze) - 1);
    for (uint32_t c = 0; c < 4; ++c) {
        game_half(rdram, pressed_buttons + 2 * c) = 0;
        game_half(rdram, pending_buttons + 2 * c) = 0;
        game_half(rdram, repeat_buttons + 2 * c) = 0;
    }
    for (int32_t i = 0; i < s16_at(rdram, player_count); ++i) {
        uint32_t slot = car_setup_record::address(uint32_t(i));
        game_half(rdram, slot + setup::pressed) = 0;
        game_half(rdram, slot + setup::repeat) = 0;
        game_half(rdram, slot + setup::held) = 0;
        game_byte(rdram, slot + setup::stick_x) = 0;
        game_byte(rdram, slot + setup::stick_y) = 0;
        game_byte(rdram, slot + setup::range_x) = uint8_t(start_range);
        game_byte(rdram, slot + setup::range_y) = uint8_t(start_range);
    }
}

int16_t gear_for_speed(uint8_t* rdram, uint32_t object) {
    int32_t s = s16_at(rdram, object + object_speed) >> 2;
    return s >= 111 ? 4 : s >= 81 ? 3 : s >= 51 ? 2 : 1;
}

} // namespace

extern "C" void frame_clock_advance_800803AC(uint8_t* rdram, GameContext* ctx) {
    float retraces = float(game_word(rdram, retrace_count));
    float dt = pal_index(rdram) == 0 ? retraces / 60.0f : retraces / 50.0f;
    game_float(rdram, game_clock) = f32(rdram, game_clock) + dt;
    game_word(rdram, clock_stamp) = game_word(rdram, loop_counter);
    game_float(rdram, clock_step) = f32(rdram, step_constants + 4 * pal_index(rdram));
}

extern "C" void frame_clock_reset_80080488(uint8_t* rdram, GameContext* ctx) {
    float value = f32(rdram, reset_values + 4 * pal_index(rdram));
    game_float(rdram, clock_step) = value;
    game_float(rdram, game_clock) = value;
    set_args(ctx, 1);
    call_by_address(rdram, ctx, interrupt_mask_routine);
    uint32_t previous = v0_u32(ctx);
    game_float(rdram, game_clock_copy) = f32(rdram, game_clock);
    set_args(ctx, previous);
    call_by_address(rdram, ctx, interrupt_mask_routine);
}

extern "C" void frame_clock_step_80080500(uint8_t* rdram, GameContext* ctx) {
    game_float(rdram, game_clock) = f32(rdram, game_clock) + f32(rdram, clock_step);
}

extern "C" void player_update_a_80080524(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = a_u32(ctx, reg::a0);
    uint32_t slot = a_u32(ctx, reg::a1);
    uint32_t object = player_record::address(uint32_t(s16_at(rdram, car + car_record::car_index)));
    if (game_byte(rdram, car + car_record::wrecked) != 0 || s8_at(rdram, object + player_record::finish_state) > 0) {
        return;
    }
    uint32_t gear = car + car_record::gear_input;
    auto pressed = [&](uint32_t mask) {
        return (game_half(rdram, slot + mask) & game_half(rdram, slot + setup::pressed)) != 0;
    };
    if ((game_half(rdram, slot + setup::reverse) & game_half(rdram, slot + setup::held)) != 0) {
        game_half(rdram, gear) = uint16_t(-1);
        return;
    }
    if (pressed(setup::gear_down)) {
        int16_t g = int16_t(s16_at(rdram, gear) - 1);
        game_half(rdram, gear) = uint16_t(g <= 0 ? 1 : g);
        return;
    }
    if (pressed(setup::gear_up)) {
        int32_t g = s16_at(rdram, gear) + 1;
        game_half(rdram, gear) = uint16_t(g >= 5 ? 4 : g);
        if (s16_at(rdram, gear) != 0) {
            return;
        }
    } else if (s16_at(rdram, gear) >= 0) {
        return;
    }
    game_half(rdram, gear) = uint16_t(gear_for_speed(rdram, object));
}

extern "C" void player_update_c_800806A4(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = a_u32(ctx, reg::a0);
    int32_t input = s16_at(rdram, car + car_record::engine_speed_index);
    uint16_t m = uint16_t(input < 0 ? -input : input);
    int32_t v = int16_t(uint16_t(m - 1000));
    float factor;
    if (v < 0) {
        factor = 1.0f;
    } else if (f32(rdram, car + car_record::brake_input) > f32(rdram, response_threshold)) {
        factor = v < 3000 ? 1.0f : v < 4000 ? f32(rdram, response_fast_slope) * float(4000 - v) : 0.0f;
    } else {
        factor = v < 1000 ? f32(rdram, response_slow_slope) * float(1000 - v) : 0.0f;
    }
    game_float(rdram, car + car_record::clutch_input) = factor;
}

extern "C" void players_update_80080788(uint8_t* rdram, GameContext* ctx) {
    if (game_byte(rdram, restamp_request) != 0) {
        game_byte(rdram, restamp_request) = 0;
        game_word(rdram, last_activity) = game_word(rdram, loop_counter);
    }
    for (uint32_t summary : {all_held, all_repeat, all_pressed, flagged_repeat, flagged_held, flagged_pressed}) {
        game_half(rdram, summary) = 0;
    }
    if (game_byte(rdram, input_freeze) != 0) {
        freeze_step(rdram);
        return;
    }
    for (uint32_t c = 0; c < 4; ++c) {
        controller_step(rdram, c);
    }
    for (int32_t i = 0; i < s16_at(rdram, player_count); ++i) {
        uint32_t slot = car_setup_record::address(uint32_t(i));
        uint32_t car = car_record::address(game_byte(rdram, slot + setup::car_index));
        uint32_t k = game_byte(rdram, slot + setup::port);
        bool none = k == no_port;
        game_half(rdram, slot + setup::pressed) = none ? 0 : game_half(rdram, pressed_buttons + 2 * k);
        game_half(rdram, slot + setup::repeat) = none ? 0 : game_half(rdram, repeat_buttons + 2 * k);
        set_reg(ctx, reg::a2, slot);
        online_input_hook_players_update(rdram, ctx);
        if (game_byte(rdram, controls_frozen) == 0 && game_byte(rdram, background_race) == 0) {
            set_args(ctx, car);
            player_update_c_800806A4(rdram, ctx);
            set_args(ctx, car, slot);
            player_update_a_80080524(rdram, ctx);
        }
    }
}

extern "C" void players_update_entry_80080B88(uint8_t* rdram, GameContext* ctx) { players_update_80080788(rdram, ctx); }

extern "C" void players_restart_80080BA8(uint8_t* rdram, GameContext* ctx) {
    frame_clock_reset_80080488(rdram, ctx);
    players_update_80080788(rdram, ctx);
}

extern "C" void players_refresh_80080BD0(uint8_t* rdram, GameContext* ctx) {
    if (f32(rdram, game_clock) > clock_refresh_limit) {
        frame_clock_reset_80080488(rdram, ctx);
        players_update_80080788(rdram, ctx);
    }
}
