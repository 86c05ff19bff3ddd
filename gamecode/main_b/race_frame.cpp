// The race frame and the per-car control step. Computer cars are stepped a table-given few a
// frame in turn, so every car step takes its own elapsed time from the race clock.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/race_frame.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::race_frame;

namespace {

void car_control_step(uint8_t* rdram, GameContext* ctx, uint32_t car, float clock) {
    call_args(rdram, ctx, routine::car_control_step, car, float_bits(clock));
}

int16_t table_entry(uint8_t* rdram, int32_t row, int32_t column) {
    return s16_at(rdram, computer_step_table + uint32_t(6 * row + 2 * column));
}

// The port whose vibration level is set: the player's, which online play may replace.
uint32_t vibration_port(uint8_t* rdram, GameContext* ctx, uint32_t setup) {
    set_reg(ctx, reg::v0, game_byte(rdram, setup + 1));
    online_port_hook(rdram, ctx);
    return v0_u32(ctx);
}

void vibration_step(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t setup) {
    set_reg(ctx, reg::a2, car);
    set_reg(ctx, reg::a3, setup);
    car_haptics_hook(rdram, ctx);
    Vec3 force = load_vec3(rdram, car + car_record::force);
    float motion = std::fabs(force.z) + (std::fabs(force.x) + std::fabs(force.y));
    int32_t k = trunc_to_s32(motion);
    int32_t level = int32_t(vibration_levels);
    for (uint32_t l = 0; l < vibration_levels; ++l) {
        if (int32_t(game_word(rdram, vibration_thresholds + 4 * l)) > k) {
            level = int32_t(l);
            break;
        }
    }
    if (s8_at(rdram, vibration_full) == 0) {
        level -= 4;   // below 0 the byte keeps its two's complement
    }
    game_byte(rdram, port_vibration_level + vibration_port(rdram, ctx, setup)) = uint8_t(level);
}

bool first_or_finished_heard(uint8_t* rdram, uint32_t i) { return i == 0 || s8_at(rdram, first_car_finish_state) > 0; }

// A finishing car that has come to rest is retired; false while it is still driven.
bool stop_test(uint8_t* rdram, uint32_t car, uint32_t player, uint32_t setup) {
    if (s8_at(rdram, player + player_record::finish_state) != 1) {
        return false;
    }
    float speed = f32(rdram, car + car_record::speed);
    if (!(speed < float(stopping_speed)) && s16_at(rdram, car + car_record::drive_active) != 0) {
        return false;
    }
    game_byte(rdram, player + player_record::finish_state) = 2;
    game_byte(rdram, player + player_record::wreck_state) = 0;
    game_half(rdram, car + car_record::drive_active) = 0;
    game_float(rdram, car + car_record::speed) = 0.0f;
    if (setup != 0) {
        int16_t counter = s16_at(rdram, car_physics_counter);
        if (counter >= player_car_weight) {
            game_half(rdram, car_physics_counter) = uint16_t(counter - player_car_weight);
        }
        game_byte(rdram, port_vibration_level + game_byte(rdram, setup + 1)) = 0;
        return true;
    }
    int32_t n = s16_at(rdram, race_car_count) - 1;
    int32_t j = s16_at(rdram, car_physics_state);
    for (int32_t e = j + 1; e <= n; ++e) {
        game_half(rdram, computer_car_list + 2 * uint32_t(e - 1)) = game_half(rdram, computer_car_list + 2 * uint32_t(e));
    }
    game_half(rdram, race_car_count) = uint16_t(n);
    game_half(rdram, car_physics_state) = uint16_t(j - 1);
    game_half(rdram, car_physics_counter) = uint16_t(s16_at(rdram, car_physics_counter) - 1);
    return true;
}

} // namespace

extern "C" void car_control_step_80075880(uint8_t* rdram, GameContext* ctx) {
    if (vessik::ghost::record_tick(rdram, ctx) != 0 || battle_car_skip(rdram, ctx) != 0) {
        return;
    }
    uint32_t i = a_u32(ctx, reg::a0);
    float t = bits_float(a_u32(ctx, reg::a1));
    uint32_t car = car_record::address(i);
    uint32_t player = player_record::address(i);
    uint32_t setup = game_word(rdram, player + player_record::setup_record);
    if (stop_test(rdram, car, player, setup)) {
        return;
    }

    float dt = t - f32(rdram, car + car_record::last_control_time);
    if (dt > f32(rdram, control_dt_max)) {
        dt = f32(rdram, control_dt_high);
    }
    if (f32(rdram, control_dt_min) > dt) {
        dt = f32(rdram, control_dt_low);
    }
    game_float(rdram, car + car_record::last_control_time) = t;
    float gain = (1.0f + f32(rdram, control_trim_scale) * float(s16_at(rdram, car + car_record::wheel_surface_value))) *
                 (f32(rdram, car + car_record::control_gain_b) * f32(rdram, car + car_record::control_gain_a));
    game_float(rdram, car + car_record::control_gain) = gain;
    game_float(rdram, car + car_record::control_step) = dt * gain;

    bool mode_three = int32_t(game_word(rdram, game_mode)) == 3;
    if (s16_at(rdram, car + car_record::control_mode) >= 0) {
        call_args(rdram, ctx, routine::car_place_step, car);
        if (setup != 0) {
            if (first_or_finished_heard(rdram, i)) {
                call_args(rdram, ctx, routine::car_sound_step, 0, 0);
            }
            if (mode_three) {
                game_byte(rdram, port_vibration_level + vibration_port(rdram, ctx, setup)) = 0;
            }
        }
    } else {
        if (s16_at(rdram, car + car_record::drive_active) == 0) {
            return;
        }
        if (setup == 0) {
            call_args(rdram, ctx, routine::drone_drive, car);
            call_args(rdram, ctx, routine::car_step, car);
        } else {
            call_args(rdram, ctx, routine::car_step, car);
            if (first_or_finished_heard(rdram, i)) {
                call_args(rdram, ctx, routine::car_sound_step, 1, 0);
            }
            if (mode_three) {
                vibration_step(rdram, ctx, car, setup);
            }
        }
    }
    call_args(rdram, ctx, routine::car_motion_publish, i, float_bits(f32(rdram, physics_dt_scale)));
}

extern "C" void computer_cars_step_80075C3C(uint8_t* rdram, GameContext* ctx) {
    float t = freg(ctx, 12);
    int32_t s = s16_at(rdram, drone_tick_state);
    int32_t r = s16_at(rdram, drone_tick_counter);
    // Column s + 1 of row r: past the last column it is the next row's first entry.
    int16_t next = table_entry(rdram, r, s + 1);
    game_half(rdram, drone_tick_state) = uint16_t(s + 1);
    if (next == -1) {
        game_half(rdram, drone_tick_state) = 0;
        game_half(rdram, drone_tick_counter) = game_half(rdram, car_physics_counter);
    }
    int16_t n = table_entry(rdram, s16_at(rdram, drone_tick_counter), s16_at(rdram, drone_tick_state));
    for (int16_t k = 0; k < n; ++k) {
        int32_t j = s16_at(rdram, car_physics_state);
        car_control_step(rdram, ctx, uint32_t(s16_at(rdram, computer_car_list + 2 * uint32_t(j))), t);
        if (game_byte(rdram, car_sounds_on) != 0) {
            int32_t now = s16_at(rdram, car_physics_state);
            call_args(rdram, ctx, routine::car_tyre_sound_update,
                    uint32_t(int32_t(s16_at(rdram, computer_car_list + 2 * uint32_t(now)))));
        }
        int32_t m = s16_at(rdram, race_car_count);
        int32_t advanced = int16_t(s16_at(rdram, car_physics_state) + 1);
        game_half(rdram, car_physics_state) = uint16_t(m > advanced ? advanced : 0);
    }
}

extern "C" void player_cars_step_80075DC0(uint8_t* rdram, GameContext* ctx) {
    float t = freg(ctx, 12);
    for (int32_t k = 0; k < s16_at(rdram, setup_record_count); ++k) {
        uint32_t i = game_byte(rdram, car_setup_record::address(uint32_t(k)));
        if (s8_at(rdram, player_record::address(i) + player_record::finish_state) < 2) {
            car_control_step(rdram, ctx, i, t);
        } else {
            call_args(rdram, ctx, routine::car_object_contacts, car_record::address(i));
        }
    }
}

extern "C" void car_speeds_update_800763FC(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t i = 0; i < 8; ++i) {
        uint32_t car = car_record::address(i);
        if (game_word(rdram, player_record::address(i) + player_record::setup_record) != 0 ||
            s16_at(rdram, car + car_record::speed_frozen) != 0) {
            continue;
        }
        Vec3 v = load_vec3(rdram, car + car_record::velocity);
        game_float(rdram, car + car_record::speed) = std::sqrt(v.y * v.y + v.x * v.x + v.z * v.z);
    }
}

extern "C" void race_frame_step_80076578(uint8_t* rdram, GameContext* ctx) {
    float frame_time = freg(ctx, 12);
    game_float(rdram, physics_dt_scale) = f32(rdram, physics_dt_scale) + frame_time;
    game_half(rdram, physics_substep_count) = uint16_t(game_half(rdram, physics_substep_count) + 1);
    int32_t mode = int32_t(game_word(rdram, game_mode));
    if (!(mode == 3 || game_byte(rdram, background_race) != 0 || mode == 10)) {
        return;
    }
    if (game_half(rdram, race_running) == 0) {
        return;
    }
    car_speeds_update_800763FC(rdram, ctx);
    call_float(rdram, ctx, routine::path_movers_step, frame_time);
    tick_movers(rdram, ctx);
    set_freg(ctx, 12, f32(rdram, physics_dt_scale));
    player_cars_step_80075DC0(rdram, ctx);
    set_freg(ctx, 12, f32(rdram, physics_dt_scale));
    computer_cars_step_80075C3C(rdram, ctx);
    vessik::ghost::play_tick(rdram, ctx);
    battle_cars_tick(rdram, ctx);
    race_record_write(rdram, ctx);
    explosive_car_blew_up(rdram, ctx);
    time_sprint_tick(rdram, ctx);
    vessik::wings::smoke_hook(rdram, ctx);
    if (s16_at(rdram, car_physics_state) == 0) {
        call_by_address(rdram, ctx, routine::car_display_snapshots_update);
    }
    call_args(rdram, ctx, routine::car_sound_step, 1, 1);
}

extern "C" void race_clock_reset_80076DD0(uint8_t* rdram, GameContext* ctx) {
    game_float(rdram, physics_dt_scale) = 0.0f;
}
