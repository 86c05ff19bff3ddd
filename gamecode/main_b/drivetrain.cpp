// The drivetrain step: clutch, differential and the thrust-driven car model.
#include "gamecode/main_b/drivetrain.hpp"

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/engine_gearbox.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace cd = gamecode::car_data_record;
namespace wr = gamecode::wheel_record;
namespace k = gamecode::drivetrain;

namespace {

uint32_t rear_wheel(uint32_t car, uint32_t k) { return car + wr::offset_in_car(k); }

// The thrust-driven model: its engine revs freely and pushes the car while it has touched the
// ground within the last two seconds.
void thrust_update(uint8_t* rdram, GameContext* ctx, uint32_t car) {
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float dt = f32(rdram, car + cr::step_time);
    const float throttle = f32(rdram, car + cr::throttle);
    {
        GameStackFrame frame(ctx, 0x20);
        set_reg(ctx, reg::a0, car);
        set_reg(ctx, reg::a1, uint32_t(int32_t(s16_at(rdram, car + cr::engine_speed_index))));
        set_reg(ctx, reg::a2, uint32_t(trunc_to_s32(throttle * 128.0f)));
        set_reg(ctx, reg::a3, uint32_t(int32_t(s16_at(rdram, car + cr::engine_running))));
        frame.set_stack_arg(rdram, 4, uint32_t(int32_t(s16_at(rdram, car + cr::idle_hold))));
        frame.set_stack_arg(rdram, 5, game_word(rdram, car + cr::torque_curve));
        engine_torque_lookup_80070A78(rdram, ctx);
    }
    const float torque = float(int16_t(a_u32(ctx, reg::v0))) * f32(rdram, data + cd::torque_scale_other);
    game_float(rdram, car + cr::engine_torque) = torque;
    game_float(rdram, car + cr::wheel_drive_torque + 8) = 0.0f;
    game_float(rdram, car + cr::wheel_drive_torque + 12) = 0.0f;
    game_float(rdram, car + cr::engine_speed) =
        f32(rdram, car + cr::engine_speed) + dt * (f32(rdram, data + k::engine_inverse_inertia) * torque);

    // `clutch_torque` holds a smoothed throttle here.
    const float smoothed = f32(rdram, car + cr::clutch_torque);
    const float held = smoothed + (throttle - smoothed) * dt;
    game_float(rdram, car + cr::clutch_torque) = held;
    float fraction = float(double(held) - double(f32(rdram, car + cr::local_velocity + 8)) / game_double(rdram, k::thrust_speed_divisor));
    if (fraction < 0.0f) {
        fraction = 0.0f;
    }
    if (fraction > 1.0f) {
        fraction = 1.0f;
    }
    const float unit = f32(rdram, engine_gearbox::torque_lookup_scale);
    float& thrust = game_float(rdram, car + cr::extra_forward_force);
    if (s16_at(rdram, car + cr::gear_selector) < 0) {
        thrust = unit * (fraction * -1000.0f);
        return;
    }
    const float air = (f32(rdram, car + cr::physics_time) - f32(rdram, car + cr::last_ground_time)) * 0.5f;
    thrust = air < 1.0f ? (unit * (fraction * f32(rdram, k::thrust_scale))) * (1.0f - air) : 0.0f;
}

} // namespace

extern "C" void engine_clutch_step_80070730(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    const float ratio = f32(rdram, car + cr::total_ratio), engine = f32(rdram, car + cr::engine_speed);
    const float torque = f32(rdram, car + cr::engine_torque), inverse = f32(rdram, data + k::engine_inverse_inertia);
    const float dt = f32(rdram, car + cr::step_time), wheels = f32(rdram, car + cr::wheel_inverse_inertia);
    const float coupled = 1.0f / (1.0f / wheels + ratio * ratio / inverse), free = wheels;
    float& clutch_torque = game_float(rdram, car + cr::clutch_torque);
    float& engine_speed = game_float(rdram, car + cr::engine_speed);
    float& drive_inertia = game_float(rdram, car + cr::drive_inverse_inertia);

    if (s16_at(rdram, car + cr::gear) == 0) {
        clutch_torque = 0.0f;
        game_float(rdram, car + cr::drive_torque) = 0.0f;
        game_float(rdram, car + cr::wheel_engine_speed) = engine;
        engine_speed = engine + dt * (inverse * torque);
        drive_inertia = free;
        return;
    }
    const float wheel_speed = ratio * f32(rdram, car + cr::driven_wheel_spin);
    game_float(rdram, car + cr::wheel_engine_speed) = wheel_speed;
    const float pedal = f32(rdram, car + cr::clutch), threshold = f32(rdram, k::clutch_pedal_threshold);
    const float capacity_full = f32(rdram, data + cd::clutch_capacity);
    float capacity = pedal < 0.0f ? capacity_full : pedal > threshold ? 0.0f : capacity_full * ((threshold - pedal) * 1.25f);
    if (capacity < 0.0f) {
        capacity = 0.0f;
    }
    const float most = f32(rdram, k::clutch_torque_scale) * capacity;

    if (engine > wheel_speed) {
        clutch_torque = most;
        const float next = engine + dt * (inverse * (torque - most));
        engine_speed = next;
        if (next >= wheel_speed) {
            drive_inertia = coupled;
        } else if (-most > torque) {
            clutch_torque = -most;
            engine_speed = next + dt * (inverse * (most + torque));
            drive_inertia = free;
        } else {  // the engine reached the wheels within the step: the clutch locks
            engine_speed = wheel_speed;
            clutch_torque = torque;
            drive_inertia = coupled;
        }
    } else {
        clutch_torque = -most;
        const float next = engine + dt * (inverse * (torque + most));
        engine_speed = next;
        if (next <= wheel_speed) {
            drive_inertia = coupled;
        } else if (torque > most) {
            clutch_torque = most;
            engine_speed = next + dt * (inverse * (torque - most));
            drive_inertia = free;
        } else {
            engine_speed = wheel_speed;
            clutch_torque = torque;
            drive_inertia = coupled;
        }
    }
    game_float(rdram, car + cr::drive_torque) = clutch_torque * ratio;
}

extern "C" void car_update_800712EC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    if (game_byte(rdram, car + cr::car_model) == k::thrust_car_model) {
        thrust_update(rdram, ctx, car);
        return;
    }
    game_float(rdram, car + cr::extra_forward_force) = 0.0f;
    if (s16_at(rdram, car + cr::auto_gearbox) != 0) {
        set_args(ctx, car);
        auto_gearbox_step_800711F4(rdram, ctx);
    }
    set_args(ctx, car);
    engine_torque_step_80070DB8(rdram, ctx);
    set_args(ctx, car);
    gear_ratio_update_800709E8(rdram, ctx);
    game_float(rdram, car + cr::driven_wheel_spin) =
        (f32(rdram, rear_wheel(car, 2) + wr::spin_rate) + f32(rdram, rear_wheel(car, 3) + wr::spin_rate)) * 0.5f;
    set_args(ctx, car);
    engine_clutch_step_80070730(rdram, ctx);

    // The differential: by load when the car asks for it and the rear wheels carry enough.
    const float drive = f32(rdram, car + cr::drive_torque);
    const float left = f32(rdram, car + cr::wheel_force + cr::vec3 * 2 + 4), right = f32(rdram, car + cr::wheel_force + cr::vec3 * 3 + 4);
    const float total = left + right;
    float& left_torque = game_float(rdram, car + cr::wheel_drive_torque + 8);
    float& right_torque = game_float(rdram, car + cr::wheel_drive_torque + 12);
    if (game_byte(rdram, car + cr::load_split_drive) == 0 || total < k::load_split_minimum) {
        left_torque = left_torque + drive * 0.5f;
        right_torque = right_torque + drive * 0.5f;
    } else if (left <= 0.0f) {
        left_torque = 0.0f;
        right_torque = right_torque + drive;
    } else if (right <= 0.0f) {
        right_torque = 0.0f;
        left_torque = left_torque + drive;
    } else {
        left_torque = left_torque + drive * left / total;
        right_torque = right_torque + drive * right / total;
    }
    const float inertia = 2.0f * f32(rdram, car + cr::drive_inverse_inertia);
    game_float(rdram, rear_wheel(car, 2) + wr::spin_gain) = inertia;
    game_float(rdram, rear_wheel(car, 3) + wr::spin_gain) = inertia;
}
