// Path movers: each follows its route of points, taking a point when its step would pass it or
// once it moves away from it, turning toward the target point's heading at a limited rate, and
// hands its motion to the car record it drives.
#include "gamecode/main_b/path_movers.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace k = gamecode::path_movers;

namespace {

struct Point {
    float x, z;
    int16_t target_speed;
    float heading;
};
Point point_at(uint8_t* rdram, uint32_t mover, uint32_t index) {
    const uint32_t p = game_word(rdram, mover + k::points) + k::point_size * index;
    return {f32(rdram, p + k::point_x), f32(rdram, p + k::point_z), s16_at(rdram, p + k::point_target_speed),
            f32(rdram, p + k::point_heading)};
}

float constant(uint8_t* rdram, uint32_t address) { return f32(rdram, address); }

void set_yaw_matrix(uint8_t* rdram, GameContext* ctx, uint32_t mover) {
    set_freg(ctx, 22, f32(rdram, mover + k::yaw));
    set_reg(ctx, reg::s0, mover + k::orientation);
    mover_yaw_matrix_set_80075F58(rdram, ctx);
}

// The point is reached: the speed for the next stretch and the markers that follow it.
void take_point(uint8_t* rdram, GameContext* ctx, uint32_t mover, Point target) {
    const uint32_t leader = game_word(rdram, mover + k::leader);
    game_float(rdram, mover + k::speed) = leader != 0 ? f32(rdram, leader + k::speed) : float(target.target_speed);
    const float reset = constant(rdram, k::distance_reset);
    game_float(rdram, mover + k::last_distance) = reset;
    uint8_t& index = game_byte(rdram, mover + k::point_index);
    target = point_at(rdram, mover, ++index);
    if (target.target_speed == k::turn_marker) {
        game_float(rdram, mover + k::speed) = -f32(rdram, mover + k::speed);
        game_float(rdram, mover + k::last_distance) = reset;
        game_float(rdram, mover + k::last_turn) = 0.0f;
        game_float(rdram, mover + k::yaw) = -target.heading;
        set_yaw_matrix(rdram, ctx, mover);
        target = point_at(rdram, mover, ++index);
    }
    if (target.target_speed == k::restart_marker) {
        const Point first = point_at(rdram, mover, 0);
        game_float(rdram, mover + k::last_distance) = reset;
        game_float(rdram, mover + k::yaw) = -first.heading;
        game_float(rdram, mover + k::last_turn) = 0.0f;
        set_yaw_matrix(rdram, ctx, mover);
        game_float(rdram, mover + k::position) = first.x;
        game_float(rdram, mover + k::position + 8) = first.z;
        index = 1;
    } else if (target.target_speed < 0) {
        index = 0;
    }
}

// Driving toward the point: speed toward the point's, heading toward its heading.
void drive_toward(uint8_t* rdram, GameContext* ctx, uint32_t mover, Point target, float dt, float step, float d) {
    const uint32_t leader = game_word(rdram, mover + k::leader);
    float& speed = game_float(rdram, mover + k::speed);
    if (leader != 0) {
        speed = f32(rdram, leader + k::speed);
    } else {
        speed += step * (float(target.target_speed) - speed) / d;
    }
    game_float(rdram, mover + k::last_distance) = d;

    const float full = constant(rdram, k::full_turn);
    float& yaw = game_float(rdram, mover + k::yaw);
    float error = -target.heading - yaw;
    if (error > constant(rdram, k::error_max)) {
        error -= full;
    } else if (error < constant(rdram, k::error_min)) {
        error += full;
    }
    if (error > constant(rdram, k::turn_max)) {
        error = constant(rdram, k::turn_max);
    } else if (error < constant(rdram, k::turn_min)) {
        error = constant(rdram, k::turn_min);
    }
    float turn = dt * error;
    float& last_turn = game_float(rdram, mover + k::last_turn);
    const float change = turn - last_turn;
    if (change > constant(rdram, k::turn_change_max)) {
        turn = last_turn + constant(rdram, k::turn_change_max);
    } else if (change < constant(rdram, k::turn_change_min)) {
        // Kept: limited by the largest change, not the smallest.
        turn = last_turn - constant(rdram, k::turn_change_max);
    }
    last_turn = turn;
    yaw += turn;
    if (yaw > constant(rdram, k::yaw_max)) {
        yaw -= full;
    } else if (yaw < constant(rdram, k::yaw_min)) {
        yaw += full;
    }
    set_yaw_matrix(rdram, ctx, mover);
}

} // namespace

extern "C" void mover_yaw_matrix_set_80075F58(uint8_t* rdram, GameContext* ctx) {
    const float angle = freg(ctx, 22);
    const uint32_t out = a_u32(ctx, reg::s0);
    GameStackFrame frame(ctx, 0x20);
    const float c = call_float(rdram, ctx, main_a::cosine_routine, angle);
    const float s = call_float(rdram, ctx, main_a::sine_routine, angle);
    const float m[9] = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
    for (uint32_t i = 0; i < 9; ++i) {
        game_float(rdram, out + 4 * i) = m[i];
    }
}

extern "C" void mover_car_sync_80075EAC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t mover = a_u32(ctx, reg::a2), car = a_u32(ctx, reg::s0);
    const float step = freg(ctx, 12);
    GameStackFrame frame(ctx, 0x18);
    const Vec3 forward = load_vec3(rdram, mover + k::forward), position = load_vec3(rdram, mover + k::position);
    const float speed = f32(rdram, mover + k::speed), ahead = 2.0f * step;
    store_vec3(rdram, car + cr::velocity, {forward.x * speed, forward.y * speed, forward.z * speed});
    store_vec3(rdram, car + cr::lead_point,
               {position.x + forward.x * ahead, position.y + forward.y * ahead, position.z + forward.z * ahead});
    matrix3_copy(rdram, ctx, mover + k::orientation, car + cr::orientation);
    matrix3_copy(rdram, ctx, car + cr::orientation, car + cr::orientation_copy);
}

extern "C" void path_movers_step_80075FB8(uint8_t* rdram, GameContext* ctx) {
    const float dt = freg(ctx, 12);
    if (corvane_bus_step(rdram, ctx) != 0) {
        return;
    }
    if (s8_at(rdram, k::count) <= 0) {
        return;
    }
    SavedRegisters saved(ctx, reg::s0, fpr_register(22));
    GameStackFrame frame(ctx, 0x48);
    uint32_t car = game_word(rdram, k::first_car);
    for (uint32_t mover = k::records; mover < k::records + k::size * uint32_t(int32_t(s8_at(rdram, k::count)));
         mover += k::size, car += cr::size) {
        const float step = dt * f32(rdram, mover + k::speed);
        const Point target = point_at(rdram, mover, game_byte(rdram, mover + k::point_index));
        const float dx = f32(rdram, mover + k::position) - target.x, dz = f32(rdram, mover + k::position + 8) - target.z;
        const float d = std::sqrt(dz * dz + dx * dx);
        if (step > d || d > f32(rdram, mover + k::last_distance)) {
            take_point(rdram, ctx, mover, target);
        } else {
            drive_toward(rdram, ctx, mover, target, dt, step, d);
        }
        const Vec3 forward = load_vec3(rdram, mover + k::forward), position = load_vec3(rdram, mover + k::position);
        store_vec3(rdram, mover + k::position,
                   {position.x + forward.x * step, position.y + forward.y * step, position.z + forward.z * step});
        set_reg(ctx, reg::a2, mover);
        set_reg(ctx, reg::s0, car);
        set_freg(ctx, 12, step);
        mover_car_sync_80075EAC(rdram, ctx);
    }
}
