// Steering and pedals of a human player's car from the input in its car setup record: each pedal
// on a button or on the stick's y axis, steering through a cubic or a dead-zone curve and a
// smoothing step against the car's present steering.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_input.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::player_input;

namespace {

float axis_scale_clamp(float value, float scale, float limit) {
    float e = value * limit / scale;
    if (-limit > e) {
        return -limit;
    }
    return e > limit ? limit : e;
}

bool stick_bound(int32_t binding) { return binding == -2 || binding == -3; }

float button_pedal(uint8_t* rdram, uint32_t record, uint32_t binding) {
    return (uint32_t(game_half(rdram, record + binding)) & game_half(rdram, record + setup::held)) != 0 ? 1.0f : 0.0f;
}

} // namespace

extern "C" void axis_scale_clamp_80076640(uint8_t* rdram, GameContext* ctx) {
    set_freg(ctx, 0, axis_scale_clamp(float(a_s32(ctx, reg::a0)), bits_float(a_u32(ctx, reg::a1)),
                                      bits_float(a_u32(ctx, reg::a2))));
}

extern "C" void player_pedals_update_80076854(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = a_u32(ctx, reg::s0);
    uint32_t record = a_u32(ctx, reg::s1);
    float throttle;
    if (stick_bound(s16_at(rdram, record + setup::accel_binding))) {
        throttle = float(s8_at(rdram, record + setup::stick_y));
        if (throttle < 0.0f) {
            throttle = 0.0f;
        }
        // The divisor takes the x range, as the game does.
        throttle = axis_scale_clamp(float(trunc_to_s32(throttle)),
                                    f32(rdram, throttle_range_scale) * float(s8_at(rdram, record + setup::range_x)), 1.0f);
    } else {
        throttle = button_pedal(rdram, record, setup::accel_binding);
    }
    game_float(rdram, car + car_record::throttle_input) = throttle;

    float brake;
    if (s8_at(rdram, brake_disabled) != 0) {
        brake = 0.0f;
    } else if (stick_bound(s16_at(rdram, record + setup::brake_binding))) {
        int32_t range_y = s8_at(rdram, record + setup::range_y);
        brake = float(-s8_at(rdram, record + setup::stick_y) - range_y / 4);
        if (brake < 0.0f) {
            brake = 0.0f;
        }
        brake = axis_scale_clamp(float(trunc_to_s32(brake)), f32(rdram, brake_range_scale) * float(range_y), 1.0f);
    } else {
        brake = button_pedal(rdram, record, setup::brake_binding);
    }
    game_float(rdram, car + car_record::brake_input) = brake;
    analog_pedals_hook(rdram, ctx);
}

extern "C" void player_steering_update_80076694(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t car = a_u32(ctx, reg::a1);
    float e = float(s8_at(rdram, record + setup::stick_x)) /
              (f32(rdram, steer_range_scale) * float(s8_at(rdram, record + setup::range_x)));
    if (-1.0f > e) {
        e = -1.0f;
    } else if (e > 1.0f) {
        e = 1.0f;
    }
    if (s16_at(rdram, record + setup::steer_binding) == -3) {
        if (f32(rdram, steer_deadzone_low) > e) {
            e = e + f32(rdram, steer_deadzone_raise);
        } else if (e > f32(rdram, steer_deadzone_high)) {
            e = e - f32(rdram, steer_deadzone_high);
        } else {
            e = 0.0f;
        }
    } else {
        float magnitude = e < 0.0f ? -e : e;
        e = magnitude * magnitude * e;
    }
    float d = f32(rdram, car + car_record::steer_input);
    float g = e - d;
    float up = f32(rdram, steer_step_up);
    if (g > up) {
        e = e - up;
    } else if (f32(rdram, steer_step_down) > g) {
        e = e + up;
    } else {
        e = (e + d) * 0.5f;
    }
    if ((s8_at(rdram, steer_sign_option) != 0) != (s8_at(rdram, track_mirrored) == 1)) {
        e = -e;
    }
    game_float(rdram, car + car_record::steer_input) = e;
}
