// One physics step of a car and the control inputs it starts from, in single precision in the
// game's order of operations.
#include "gamecode/main_b/car_step.hpp"

#include <algorithm>
#include <cstdlib>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_step;

namespace {

constexpr uint32_t car_wreck_tests = 0x8007'15E8u;
constexpr uint32_t car_update = 0x8007'12ECu;
constexpr uint32_t car_physics_driver = 0x8007'06D0u;
constexpr uint32_t car_drive_snapshot = 0x8006'9254u;

uint32_t player_of(uint8_t* rdram, uint32_t car) { return pr::address(uint32_t(int32_t(s16_at(rdram, car + cr::car_index)))); }

// The share of the brake torque by the wheel's spin: its sign, with a dead band around rest and
// a slope up to full torque.
float spin_direction(uint8_t* rdram, float spin) {
    if (spin >= k::spin_full) {
        return 1.0f;
    }
    if (spin <= -k::spin_full) {
        return -1.0f;
    }
    if (-k::spin_dead_band < spin && spin < k::spin_dead_band) {
        return 0.0f;
    }
    return spin * f32(rdram, k::spin_direction_slope);
}

} // namespace

extern "C" void car_inputs_apply_80071A1C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t player = player_of(rdram, car);
    const float control_step = f32(rdram, car + cr::control_step);
    game_float(rdram, car + cr::step_time) = control_step;
    game_float(rdram, car + cr::inverse_step_time) = 1.0f / control_step;
    game_float(rdram, car + cr::steer_angle) = f32(rdram, car + cr::steer_input) * f32(rdram, car + cr::steer_range);
    float& clutch = game_float(rdram, car + cr::clutch);
    float& throttle = game_float(rdram, car + cr::throttle);
    float& brake = game_float(rdram, car + cr::brake);
    clutch = f32(rdram, car + cr::clutch_input);
    const uint8_t input_block = game_byte(rdram, player + pr::input_block);
    throttle = input_block == 1 ? 0.0f : f32(rdram, car + cr::throttle_input);
    if (game_byte(rdram, k::race_finished_flag) != 0 || input_block != 0) {
        throttle = 0.0f;
        clutch = 1.0f;
        brake = f32(rdram, k::finish_brake);
    } else if (game_byte(rdram, k::cars_hold_flag) != 0) {
        throttle = 0.0f;
        clutch = 1.0f;
        brake = f32(rdram, k::hold_brake);
    } else {
        brake = f32(rdram, car + cr::brake_input);
    }
    if (brake > f32(rdram, k::full_brake_threshold)) {
        brake = 1.0f;
    }

    uint16_t& gear = game_half(rdram, car + cr::gear);
    uint16_t& selector = game_half(rdram, car + cr::gear_selector);
    const uint16_t gear_input = game_half(rdram, car + cr::gear_input);
    if (s16_at(rdram, car + cr::auto_gearbox) == 0) {
        gear = gear_input;
    }
    selector = gear_input;
    if (int32_t(game_word(rdram, k::game_mode)) == k::no_gear_mode) {
        selector = 0;
        gear = 0;
        clutch = 1.0f;
        brake = 1.0f;
    }
    if (int16_t(gear) < -1 || int16_t(gear) > 4) {
        gear = 0;
    }

    for (uint32_t w = 0; w < 4; ++w) {
        const float spin = f32(rdram, car + wr::offset_in_car(w) + wr::spin_rate);
        game_float(rdram, car + cr::wheel_drive_torque + 4 * w) =
            (brake * -f32(rdram, car + cr::brake_torque_max + 4 * w)) * spin_direction(rdram, spin);
    }
}

extern "C" void car_step_80071D78(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    car_inputs_apply_80071A1C(rdram, ctx);
    if (game_byte(rdram, car + cr::wrecked) != 0 || game_byte(rdram, player_of(rdram, car) + pr::finish_state) != 0) {
        for (uint32_t field : {cr::steer_angle, cr::clutch, cr::brake, cr::throttle}) {
            game_float(rdram, car + field) = 0.0f;
        }
    }
    call_args(rdram, ctx, car_wreck_tests, car);
    call_args(rdram, ctx, car_update, car);
    call_args(rdram, ctx, car_physics_driver, car);
    call_args(rdram, ctx, car_drive_snapshot, car);

    uint16_t& event = game_half(rdram, car + cr::engine_event);
    if (s16_at(rdram, car + cr::auto_gearbox) == 0 && f32(rdram, car + cr::throttle) > k::rev_throttle &&
        std::abs(int32_t(s16_at(rdram, car + cr::engine_speed_index))) < k::rev_speed_index) {
        if (event == 0) {
            event = 1;
        }
    } else if (event != 0) {
        event = 3;
    }

    if (game_byte(rdram, car + cr::driver_type) == cr::driven_by_player) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t o = 4 * c;
            const float f = f32(rdram, car + cr::collision_force + o);
            game_float(rdram, car + cr::collision_force_max + o) = std::max(f32(rdram, car + cr::collision_force_max + o), f);
            game_float(rdram, car + cr::collision_force_min + o) = std::min(f32(rdram, car + cr::collision_force_min + o), f);
            for (uint32_t w = 0; w < 4; ++w) {
                const float contact = f32(rdram, car + cr::wheel_contact_force + cr::vec3 * w + o);
                game_float(rdram, car + cr::contact_force_max + o) = std::max(f32(rdram, car + cr::contact_force_max + o), contact);
                game_float(rdram, car + cr::contact_force_min + o) = std::min(f32(rdram, car + cr::contact_force_min + o), contact);
            }
        }
    }
    copy_words(rdram, car + cr::impact_force, car + cr::collision_force, 3);
    store_vec3(rdram, car + cr::collision_force, {0.0f, 0.0f, 0.0f});
}

extern "C" void empty_routine_80071FA0(uint8_t*, GameContext*) {}

extern "C" void empty_routine_80071FA8(uint8_t*, GameContext*) {}

extern "C" void argument_spill_stub_80071FB0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp) = a_u32(ctx, reg::a0);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
}
