// Engine torque and the automatic gearbox, with the game's integer arithmetic where it has it.
#include "gamecode/main_b/engine_gearbox.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "main_b/race_calls.hpp"
#include "zarnik/sections.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace cd = gamecode::car_data_record;
namespace k = gamecode::engine_gearbox;

namespace {

int16_t interpolate(uint8_t* rdram, GameContext* ctx, int32_t y0, int32_t y1, int32_t x, int32_t range) {
    set_args(ctx, uint32_t(y0), uint32_t(y1), uint32_t(x), uint32_t(range));
    value_interpolate_80070A20(rdram, ctx);
    return int16_t(a_u32(ctx, reg::v0));
}

// The engine-speed index (scale x engine speed) and throttle (x 128) of a car, looked up in one
// of its tables; the lookup's two stack words go to the caller's frame.
float torque_from(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t car, int32_t index, uint32_t table) {
    set_reg(ctx, reg::a0, car);
    set_reg(ctx, reg::a1, uint32_t(index));
    set_reg(ctx, reg::a2, uint32_t(trunc_to_s32(f32(rdram, car + cr::throttle) * 128.0f)));
    set_reg(ctx, reg::a3, uint32_t(int32_t(s16_at(rdram, car + cr::engine_running))));
    frame.set_stack_arg(rdram, 4, uint32_t(int32_t(s16_at(rdram, car + cr::idle_hold))));
    frame.set_stack_arg(rdram, 5, table);
    engine_torque_lookup_80070A78(rdram, ctx);
    return float(int16_t(a_u32(ctx, reg::v0)));
}

int32_t speed_index(uint8_t* rdram, uint32_t car, uint32_t scale) {
    return trunc_to_s32(f32(rdram, scale) * f32(rdram, car + cr::engine_speed));
}

float gear_ratio_of(uint8_t* rdram, uint32_t data, int32_t gear) { return f32(rdram, data + cd::gear_ratio(gear)); }

int32_t top_gear(uint8_t* rdram, uint32_t data) { return s16_at(rdram, data + cd::forward_gears); }

} // namespace

extern "C" void value_interpolate_80070A20(uint8_t* rdram, GameContext* ctx) {
    (void)rdram;
    const int32_t y0 = a_s32(ctx, reg::a0), y1 = a_s32(ctx, reg::a1), x = a_s32(ctx, reg::a2), range = a_s32(ctx, reg::a3);
    const int32_t product = int32_t(uint32_t(y1 - y0) * uint32_t(x));  // the low word of the multiply
    if (range == 0) {
        zarnik::fatal_break_instruction(k::zero_divisor_break);
    }
    if (range == -1 && product == INT32_MIN) {
        zarnik::fatal_break_instruction(k::overflow_break);
    }
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t(uint32_t(y0) + uint32_t(product / range)))));
}

extern "C" void engine_torque_lookup_80070A78(uint8_t* rdram, GameContext* ctx) {
    const int32_t s = s16_reg(ctx, reg::a1), throttle = s16_reg(ctx, reg::a2), running = s16_reg(ctx, reg::a3);
    const uint32_t sp = a_u32(ctx, reg::sp);
    const bool idle_hold = (game_word(rdram, sp + 16) & 0xFFFF) != 0;
    const uint32_t table = game_word(rdram, sp + 20);
    auto entry = [&](int32_t row, int32_t column) {
        return int32_t(s16_at(rdram, table + k::table_row * uint32_t(row) + 2 * uint32_t(column)));
    };
    const int32_t idle = entry(0, 0);
    int32_t torque;
    if (s < 500) {
        if (s < -1000) {
            torque = 70;
        } else if (s < 0) {
            torque = s * entry(0, 11) / 1000 + (idle_hold ? idle : 0);
        } else {
            torque = idle_hold ? idle : s * -idle / 500;
        }
    } else if (running == 0) {
        torque = -idle;
    } else if (s < 1000 && idle_hold) {
        torque = idle;
    } else {
        int32_t column = s / k::speed_band, fraction = s % k::speed_band;
        if (column > 10) {  // the last column pair at full weight, never past the table
            column = 10;
            fraction = k::speed_band - 1;
        }
        int32_t row = throttle / k::throttle_band, remainder = throttle % k::throttle_band;
        if (row > 8) {
            row = 8;
            remainder = k::throttle_band - 1;
        }
        const int16_t a = interpolate(rdram, ctx, entry(row, column), entry(row, column + 1), fraction, k::speed_band - 1);
        const int16_t b = interpolate(rdram, ctx, entry(row + 1, column), entry(row + 1, column + 1), fraction, k::speed_band - 1);
        const int16_t h = interpolate(rdram, ctx, a, b, remainder, k::throttle_band);
        torque = trunc_to_s32(float(h) * f32(rdram, k::torque_lookup_scale));
    }
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t(torque))));
}

extern "C" void engine_torque_step_80070DB8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    GameStackFrame frame(ctx, 0x20);
    const int32_t boost_kind = int32_t(game_word(rdram, car + cr::boost_kind));
    const int32_t boost_state = int32_t(game_word(rdram, car + cr::boost_state));
    const bool fast = f32(rdram, car + cr::speed) > 40.0f;
    const uint32_t boost_curve = game_word(rdram, car + cr::boost_torque_curve);
    float& engine_torque = game_float(rdram, car + cr::engine_torque);

    if (boost_kind == 1 && boost_state == 1 && fast) {
        set_freg(ctx, 6, torque_from(rdram, ctx, frame, car, speed_index(rdram, car, k::boost_index_scale_1), boost_curve) *
                             f32(rdram, data + cd::torque_scale_boost));
        boost_torque_hook_a(rdram, ctx);
        engine_torque = freg(ctx, 6);
    } else if (boost_kind == 2 && boost_state == 2 && fast) {
        set_freg(ctx, 10, torque_from(rdram, ctx, frame, car, speed_index(rdram, car, k::boost_index_scale_2), boost_curve) *
                              f32(rdram, data + cd::torque_scale_boost));
        boost_torque_hook_b(rdram, ctx);
        engine_torque = freg(ctx, 10);
    } else {
        const int32_t gear = s16_at(rdram, car + cr::gear);
        const uint32_t index_scale = gear == 1 ? k::gear1_index_scale : gear == 2 ? k::gear2_index_scale : k::other_index_scale;
        const uint32_t torque_scale = gear == 1 ? cd::torque_scale_gear1 : gear == 2 ? cd::torque_scale_gear2 : cd::torque_scale_other;
        engine_torque = torque_from(rdram, ctx, frame, car, speed_index(rdram, car, index_scale), game_word(rdram, car + cr::torque_curve)) *
                        f32(rdram, data + torque_scale);
    }
    if (s16_at(rdram, car + cr::auto_gearbox) != 0 && s16_at(rdram, car + cr::gear) != top_gear(rdram, data)) {
        engine_torque = engine_torque * f32(rdram, k::below_top_gear_factor);
    }
}

extern "C" void gear_ratio_update_800709E8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float ratio = f32(rdram, k::gear_ratio_scale) * gear_ratio_of(rdram, data, s16_at(rdram, car + cr::gear));
    game_float(rdram, car + cr::gear_ratio) = ratio;
    game_float(rdram, car + cr::total_ratio) = f32(rdram, data + cd::final_drive) * ratio;
}

extern "C" void gear_down_800710D4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const int32_t gear = s16_at(rdram, car + cr::gear);
    const float time = f32(rdram, car + cr::physics_time);
    if (gear >= 2 && time > f32(rdram, car + cr::next_shift_time)) {
        game_half(rdram, car + cr::gear) = uint16_t(gear - 1);
        game_float(rdram, car + cr::next_shift_time) = time + 1.0f;
    }
}

extern "C" void gear_up_8007111C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const int32_t gear = s16_at(rdram, car + cr::gear);
    const float time = f32(rdram, car + cr::physics_time);
    if (gear < top_gear(rdram, game_word(rdram, car + cr::car_data)) && time > f32(rdram, car + cr::next_shift_time)) {
        game_half(rdram, car + cr::gear) = uint16_t(gear + 1);
        game_float(rdram, car + cr::next_shift_time) = time + 1.0f;
    }
}

extern "C" void gear_pick_for_speed_8007116C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float upshift = bits_float(a_u32(ctx, reg::a1));
    const int32_t top = top_gear(rdram, data);
    int32_t gear = 1;
    game_half(rdram, car + cr::gear) = 1;
    while (gear < top) {
        const float engine = ((f32(rdram, k::gear_ratio_scale) * f32(rdram, data + cd::final_drive)) * gear_ratio_of(rdram, data, gear)) *
                             f32(rdram, car + cr::driven_wheel_spin);
        if (upshift > engine) {
            break;
        }
        game_half(rdram, car + cr::gear) = uint16_t(++gear);
    }
}

extern "C" void auto_gearbox_step_800711F4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    if (brimlow_gearbox_hook(rdram, ctx) != 0) {
        return;
    }
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float k_throttle = (f32(rdram, car + cr::throttle) + 3.0f) * 0.25f;
    const float scale = f32(rdram, k::shift_speed_scale);
    const float up = (f32(rdram, data + cd::upshift_factor) * scale) * k_throttle;
    const float down = (f32(rdram, data + cd::downshift_factor) * scale) * k_throttle;
    const int32_t selector = s16_at(rdram, car + cr::gear_selector);
    if (selector == 0 || selector == -1) {
        game_half(rdram, car + cr::gear) = uint16_t(selector);
        return;
    }
    const int32_t gear = s16_at(rdram, car + cr::gear);
    if (gear == 0 || gear == -1) {
        set_args(ctx, car, float_bits(up));
        gear_pick_for_speed_8007116C(rdram, ctx);
    }
    if (up < f32(rdram, car + cr::engine_speed)) {
        set_args(ctx, car);
        gear_up_8007111C(rdram, ctx);
    }
    if (f32(rdram, car + cr::engine_speed) < down) {
        set_args(ctx, car);
        gear_down_800710D4(rdram, ctx);
    }
}
