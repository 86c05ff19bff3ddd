// The fields drawing, sound and the other per-frame consumers read near the car record's end,
// copied from the physics step's own fields.
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_step.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::display_snapshot;

extern "C" void car_display_snapshot_80069004(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    matrix3_copy(rdram, ctx, car + cr::orientation, car + cr::orientation_copy);
    game_half(rdram, car + cr::drive_value) = uint16_t(trunc_to_s32(f32(rdram, car + cr::engine_torque)));
    game_half(rdram, car + cr::shown_engine_speed_index) = game_half(rdram, car + cr::engine_speed_index);
    const uint32_t left = car + wr::offset_in_car(2), right = car + wr::offset_in_car(3);
    const float rolling = f32(rdram, right + wr::spin_rate) * f32(rdram, right + wr::radius) +
                          f32(rdram, left + wr::radius) * f32(rdram, left + wr::spin_rate);
    game_half(rdram, car + cr::drive_wheel_speed) =
        uint16_t(trunc_to_s32(double(rolling) * 0.5 * game_double(rdram, k::wheel_speed_scale)));
    game_word(rdram, car + cr::shown_steer) = game_word(rdram, car + cr::steer_angle);
    copy_words(rdram, car + cr::shown_compression, car + cr::suspension_compression, 4);
    copy_words(rdram, car + cr::shown_travel, car + cr::wheel_travel, 4);
    game_word(rdram, car + cr::shown_flags) = game_word(rdram, car + cr::status_flags);
    copy_words(rdram, car + cr::shown_accel_previous, car + cr::shown_accel, 3);
    copy_words(rdram, car + cr::velocity, car + cr::shown_velocity, 3);
    copy_words(rdram, car + cr::lead_point, car + cr::shown_position, 3);
}

extern "C" void car_display_snapshots_update_8006912C(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t i = 0; i < cr::count; ++i) {
        const uint32_t car = cr::address(i);
        if (s16_at(rdram, car + cr::car_active) != 0 && s8_at(rdram, pr::address(i) + pr::finish_state) < pr::stopped_for_good) {
            set_args(ctx, car);
            car_display_snapshot_80069004(rdram, ctx);
        }
    }
}

extern "C" void car_sounds_on_get_800691C0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_byte(rdram, k::car_sounds_on));
}

extern "C" void car_motion_publish_800691CC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = cr::address(a_u32(ctx, reg::a0));
    game_word(rdram, car + cr::motion_factor) = a_u32(ctx, reg::a1);
    const float gain = f32(rdram, car + cr::control_gain);
    game_float(rdram, car + cr::motion_gain) = gain;
    copy_words(rdram, car + cr::shown_accel, car + cr::world_accel, 3);
    const Vec3 v = load_vec3(rdram, car + cr::world_velocity);
    store_vec3(rdram, car + cr::shown_velocity, {v.x * gain, v.y * gain, v.z * gain});
    copy_words(rdram, car + cr::shown_position, car + cr::position, 3);
}

extern "C" void car_drive_snapshot_80069254(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        game_half(rdram, car + cr::drive_counts + 2 * i) = uint16_t(game_word(rdram, car + cr::drive_count_sources + 4 * i));
    }
    const float gauge = f32(rdram, k::gauge_scale_a) * f32(rdram, car + cr::engine_speed);
    game_half(rdram, car + cr::engine_speed_index) = uint16_t(trunc_to_s32(double(gauge) * game_double(rdram, k::gauge_scale_b)));
}
