// The wheel pass and the drag of a car, in single precision in the game's order of operations.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/force_sums.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/wheel_forces.hpp"
#include "main_b/race_calls.hpp"

#include <cmath>

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace cd = gamecode::car_data_record;
namespace k = gamecode::wheel_forces;

namespace {

// The other wheel of the same axle.
constexpr uint32_t axle_partner(uint32_t k) { return k ^ 1; }

void wheel_force(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t car, uint32_t data, uint32_t k) {
    set_args(ctx, car, car + cr::wheel_point_velocity + cr::vec3 * k, car + cr::wheel_frame + cr::mat3 * k,
             car + wheel_record::offset_in_car(k));
    const uint32_t words[] = {
        game_word(rdram, car + cr::wheel_drive_torque + 4 * k),
        car + cr::wheel_force + cr::vec3 * k,
        game_word(rdram, car + cr::suspension_compression + 4 * k),
        game_word(rdram, car + cr::suspension_compression + 4 * axle_partner(k)),
        game_word(rdram, data + cd::spring_rate + 4 * k),
        game_word(rdram, data + cd::anti_roll_rate),
        game_word(rdram, data + cd::bump_damping + 4 * k),
        game_word(rdram, data + cd::rebound_damping + 4 * k),
        float_bits(0.0f),
        float_bits(1.0f),
    };
    for (int i = 0; i < 10; ++i) {
        frame.set_stack_arg(rdram, 4 + i, words[i]);
    }
    wheel_force_compute_8006ABB0(rdram, ctx);
}

} // namespace

extern "C" void car_wheel_and_drag_forces_8006AFD8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t data = game_word(rdram, car + cr::car_data);
    SavedRegisters saved(ctx, reg::s0);  // the car, for the natives at the drag hooks
    set_reg(ctx, reg::s0, car);
    GameStackFrame frame(ctx, 0x40);

    const float time = f32(rdram, car + cr::physics_time);
    if (time <= f32(rdram, car + cr::step_time)) {
        // Kept: the first physics step zeroes the wheel forces.
        store_vec3(rdram, car + cr::drag_force, {0.0f, 0.0f, 0.0f});
        for (uint32_t k = 0; k < 4; ++k) {
            store_vec3(rdram, car + cr::wheel_force + cr::vec3 * k, {0.0f, 0.0f, 0.0f});
            game_float(rdram, car + cr::suspension_compression + 4 * k) = 0.0f;
        }
    }
    bool all_in_air = true, any_in_air = false;
    for (uint32_t k = 0; k < 4; ++k) {
        const bool in_air = game_word(rdram, car + cr::wheel_contact + 4 * k) == uint32_t(cr::no_ground_contact);
        all_in_air = all_in_air && in_air;
        any_in_air = any_in_air || in_air;
    }
    if (!any_in_air) {
        game_float(rdram, car + cr::last_ground_time) = time;
    }

    for (uint32_t k = 0; k < 4; ++k) {
        set_args(ctx, car + cr::local_velocity, car + cr::angular_velocity, data + cd::wheel_mount + cr::vec3 * k,
                 k < 2 ? game_word(rdram, car + cr::steer_angle) : float_bits(0.0f));
        frame.set_stack_arg(rdram, 4, car + cr::orientation);
        frame.set_stack_arg(rdram, 5, car + cr::wheel_ground_frame + cr::mat3 * k);
        frame.set_stack_arg(rdram, 6, car + cr::wheel_frame + cr::mat3 * k);
        frame.set_stack_arg(rdram, 7, car + cr::wheel_point_velocity + cr::vec3 * k);
        wheel_frame_compute_8006AE3C(rdram, ctx);
    }
    wheel_force(rdram, ctx, frame, car, data, 0);
    wheel_force(rdram, ctx, frame, car, data, 1);
    // The throttle relieves the front wheels' braking forces.
    for (uint32_t k = 0; k < 2; ++k) {
        float& z = game_float(rdram, car + cr::wheel_force + cr::vec3 * k + 8);
        if (z < 0.0f) {
            z = z * (1.0f - f32(rdram, car + cr::throttle));
        }
    }
    wheel_force(rdram, ctx, frame, car, data, 2);
    wheel_force(rdram, ctx, frame, car, data, 3);

    const uint32_t player = player_record::address(uint32_t(s16_at(rdram, car + cr::car_index)));
    const bool sheltered = s8_at(rdram, player + player_record::wind_shelter) != 0;
    const bool no_yaw_torque = (game_word(rdram, car + cr::status_flags) & force_sums::no_yaw_torque) != 0;
    const uint32_t m = car + cr::orientation;
    const float wind = float(s8_at(rdram, k::track_wind));
    float& drag_x = game_float(rdram, car + cr::drag_force);
    float& drag_y = game_float(rdram, car + cr::drag_force + 4);
    float& drag_z = game_float(rdram, car + cr::drag_force + 8);
    if (!sheltered && all_in_air) {
        drag_x = ((f32(rdram, m) * wind) * wind) * 80.0f;
        drag_y = ((f32(rdram, m + 12) * wind) * wind) * 80.0f;
    } else {
        drag_x = 0.0f;
        drag_y = 0.0f;
    }
    const Vec3 velocity = load_vec3(rdram, car + cr::local_velocity);
    const float air = !sheltered && !no_yaw_torque ? velocity.z - (f32(rdram, m + 24) * wind) * 20.0f : velocity.z;

    const float coefficient = f32(rdram, data + cd::drag_coefficient);
    float quadratic = coefficient, constant = 30.0f;
    if (no_yaw_torque) {
        bool low = false;
        for (uint32_t k = 0; k < 4; ++k) {
            low = low || f32(rdram, car + cr::wheel_travel + 4 * k) <= 4.0f;
        }
        const float sideways = low ? 5.0f : coefficient;
        if (low) {
            quadratic = 5.0f;
            constant = f32(rdram, k::drag_constant_low);
        } else {
            constant = std::fabs(air) * 50.0f + 50.0f;
        }
        drag_x = -((std::fabs(velocity.x) * sideways + 50.0f) * velocity.x);
    }
    // Against the air speed, whichever way the car moves.
    const float rolling = f32(rdram, data + cd::rolling_resistance);
    drag_z = air <= 0.0f ? (rolling + constant) + air * (quadratic * air) : -((constant + rolling) + air * (quadratic * air));
    vessik::wings::drag_hook(rdram, ctx);

    const uint32_t rear_left = game_word(rdram, car + cr::wheel_contact + 8), rear_right = game_word(rdram, car + cr::wheel_contact + 12);
    const bool fixed_factors = game_byte(rdram, k::handling_option) == 2;
    const float surface = f32(rdram, car + cr::surface_drag_factor);
    if (rear_left == 1 && rear_right == 1) {
        const float factor = fixed_factors ? f32(rdram, k::surface_factor_1) : 1.0f - surface;
        set_freg(ctx, 10, f32(rdram, k::surface_drag_1));
        vessik::converted_track::surface_drag_hook_1(rdram, ctx);
        drag_z = drag_z + (freg(ctx, 10) * factor) * air;
    } else if (rear_left == 2 && rear_right == 2) {
        const float factor = fixed_factors ? f32(rdram, k::surface_factor_2) : 1.0f - surface;
        set_freg(ctx, 8, f32(rdram, k::surface_drag_2));
        vessik::converted_track::surface_drag_hook_2(rdram, ctx);
        drag_z = drag_z + (freg(ctx, 8) * factor) * air;
    } else {
        const float factor = fixed_factors ? 0.0f : surface;
        drag_z = drag_z + air * (factor * f32(rdram, k::surface_drag_other));
    }
}
