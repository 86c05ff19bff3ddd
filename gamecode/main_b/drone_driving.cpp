// Computer-car driving: the lane position kept up to date, the target speed from the lane's
// speed codes, a look-ahead point 80 units on along the lane, and the throttle, brake and steering
// that follow the traffic step's aim.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/computer_drivers.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/drone_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::main_b::drone;
namespace cr = gamecode::car_record;
namespace ds = gamecode::drone_state;
namespace k = gamecode::computer_drivers;

namespace {

constexpr uint32_t text_style_set_routine = 0x8007'37E4u;  // a0 style
constexpr uint32_t text_draw_routine = 0x8007'34E0u;       // a0 x, a1 y, a2 text
constexpr uint32_t drone_target_adjust = 0x8007'1FBCu;     // s7 player index
constexpr float look_ahead = 80.0f;
constexpr float lowest_target_speed = 28.0f;
constexpr float far_off_lane = 80.0f;
constexpr float lost_distance = 100.0f;
constexpr int32_t first_respawn_lane_point = 11;

void lane_update(uint8_t* rdram, GameContext* ctx, uint32_t allowed) {
    set_args(ctx, allowed);
    drone_lane_update_80074284(rdram, ctx);
}

float clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// The look-ahead point: `r` beyond the segment from `a` to `b` (of length `length`), stepping on
// along the lane while it is positive. A lane whose points all coincide (a damaged or converted
// path file) would never use up `r`; the step bound ends the walk there, far beyond what 80 units
// take on any lane that has length.
constexpr int look_ahead_step_bound = 1024;

Vec3 look_ahead_point(uint8_t* rdram, GameContext* ctx, int32_t lane, int32_t a, int32_t b, float length, float r) {
    for (int step = 0; r > 0.0f && step < look_ahead_step_bound; ++step) {
        a = b;
        b = next_lane_point(rdram, ctx, b, lane);
        const LanePoint p = lane_point_at(rdram, lane, a), q = lane_point_at(rdram, lane, b);
        const float dx = float(q.x - p.x), dy = float(q.y - p.y), dz = float(q.z - p.z);
        length = std::sqrt((dy * dy + dx * dx) + dz * dz);
        r -= length;
    }
    float t;
    if (length >= f32(rdram, k::shortest_look_ahead)) {
        t = (r + length) / length;
    } else {
        set_args(ctx, 5);
        call_by_address(rdram, ctx, text_style_set_routine);
        set_args(ctx, 80, 160, k::drone_debug_text);
        call_by_address(rdram, ctx, text_draw_routine);
        t = 1.0f;
    }
    t = clamp(t, 0.0f, 1.0f);
    const LanePoint p = lane_point_at(rdram, lane, a), q = lane_point_at(rdram, lane, b);
    return {float(p.x) + float(q.x - p.x) * t, float(p.y) + float(q.y - p.y) * t, float(p.z) + float(q.z - p.z) * t};
}

// Throttle and brake integrators toward the speed goal `goal`.
void pedals(uint8_t* rdram, uint32_t car, int32_t pi, int32_t speed_class, float goal) {
    float& throttle = game_float(rdram, k::drone_throttle + 4 * uint32_t(pi));
    float& brake = game_float(rdram, k::drone_brake + 4 * uint32_t(pi));
    const uint32_t wheel0 = car + wheel_record::offset_in_car(0) + wheel_record::branch_code;
    const uint32_t wheel1 = car + wheel_record::offset_in_car(1) + wheel_record::branch_code;
    if (speed_class < 2 && (game_byte(rdram, wheel0) == k::wheel_stuck_state || game_byte(rdram, wheel1) == k::wheel_stuck_state)) {
        throttle = 0.0f;
        brake = 0.0f;
    } else {
        const Vec3 v = load_vec3(rdram, car + cr::world_velocity);
        const float speed = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
        const float aimed = goal * f32(rdram, k::target_speed_scale);
        float error = aimed - speed;
        if (aimed < speed) {
            error *= 0.5f;
        }
        float t = throttle + f32(rdram, k::throttle_gain) * error;
        float b = brake;
        if (t >= -0.75f) {
            b = 0.0f;
        } else {
            b -= (t + 0.75f) * 0.25f;
        }
        throttle = clamp(t, 0.0f, 1.0f);
        brake = clamp(b, 0.0f, 1.0f);
    }
    game_float(rdram, car + cr::throttle_input) = throttle;
    game_float(rdram, car + cr::brake_input) = brake;
}

} // namespace

extern "C" void drone_drive_80074990(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    if (ghost_car_hook(rdram, ctx) != 0) {
        return;
    }
    set_reg(ctx, reg::a0, car);
    if (battle_drone_hook(rdram, ctx) != 0) {
        return;
    }
    SavedRegisters saved(ctx, reg::s5, reg::s6, reg::s7);
    GameStackFrame frame(ctx, 0x50);
    const uint32_t state = state_of(rdram, car);
    const int32_t pi = s16_at(rdram, car + cr::player_index);
    set_reg(ctx, reg::s5, car);
    set_reg(ctx, reg::s6, state);

    // The lane position, moved on to the next or back to the previous segment when the car has
    // left its own.
    lane_update(rdram, ctx, 1);
    if (f32(rdram, state + ds::along) >= f32(rdram, state + ds::segment_length)) {
        const int32_t next = next_lane_point(rdram, ctx, s16_at(rdram, state + ds::respawn_lane_point), s16_at(rdram, state + ds::respawn_lane));
        game_half(rdram, state + ds::respawn_lane_point) = uint16_t(next);
        game_word(rdram, state + ds::respawn_clock) = game_word(rdram, wrecks::timer_game_time);
        lane_update(rdram, ctx, 0);
    } else if (f32(rdram, state + ds::along) < 0.0f) {
        set_args(ctx, uint32_t(int32_t(s16_at(rdram, state + ds::respawn_lane_point))), uint32_t(int32_t(s16_at(rdram, state + ds::respawn_lane))));
        lane_point_prev_800748E8(rdram, ctx);
        game_half(rdram, state + ds::respawn_lane_point) = uint16_t(a_u32(ctx, reg::v0));
        lane_update(rdram, ctx, 0);
    }

    const int32_t lane = s16_at(rdram, state + ds::respawn_lane);
    const int32_t pj = s16_at(rdram, state + ds::respawn_lane_point);
    const int32_t qj = next_lane_point(rdram, ctx, pj, lane);
    const float along = f32(rdram, state + ds::along), length = f32(rdram, state + ds::segment_length);
    const float f = clamp(along / length, 0.0f, 1.0f);

    // Target speed between the two points' speed codes, slowed off the lane.
    const float kv = f32(rdram, k::drive_speed_unit);
    const float from = kv * float(speed_code(rdram, lane, pj));
    float target = (kv * float(speed_code(rdram, lane, qj)) - from) * f + from;
    const float off = std::fabs(f32(rdram, state + ds::lateral));
    float factor = 1.0f;
    if (off > far_off_lane) {
        factor = f32(rdram, k::far_off_lane_factor);
    } else if (!(off < f32(rdram, k::lateral_dead_zone))) {
        factor = 1.0f - f32(rdram, k::lateral_slowdown) * off * off;
    }
    target *= factor;
    if (target < lowest_target_speed) {
        target = lowest_target_speed;
    }
    game_float(rdram, state + ds::target_speed) = target;

    store_vec3(rdram, state + ds::aim, look_ahead_point(rdram, ctx, lane, pj, qj, length, along + look_ahead - length));

    set_reg(ctx, reg::s7, uint32_t(pi));
    call_by_address(rdram, ctx, drone_target_adjust);

    // Speed goal by the speed class, then the pedals.
    const int32_t speed_class = s8_at(rdram, k::drone_speed_class);
    target = f32(rdram, state + ds::target_speed);
    float goal;
    if (f32(rdram, car + cr::world_velocity + 4) < 0.0f) {
        goal = f32(rdram, k::drone_slope_factor + 4 * uint32_t(speed_class)) * target;
    } else {
        const float lowest = f32(rdram, k::drone_min_speed + 4 * uint32_t(speed_class));
        goal = target < lowest ? lowest : target;
    }
    goal *= f32(rdram, car + cr::drone_speed_factor);
    pedals(rdram, car, pi, speed_class, goal);

    // Steering from the angle of the aim.
    float& aim_x = game_float(rdram, state + ds::aim);
    aim_x *= f32(rdram, k::steer_aim_scale) * f32(rdram, car + cr::step_time);
    set_freg(ctx, 12, f32(rdram, state + ds::aim + 8));
    set_freg(ctx, 14, aim_x);
    call_by_address(rdram, ctx, float_atan2_routine);
    const float angle = clamp(freg(ctx, 0), 0.0f, f32(rdram, k::steer_angle_limit));
    const float steer = 1.0f - f32(rdram, k::steer_gain) * angle;
    game_float(rdram, k::drone_steer + 4 * uint32_t(pi)) = steer;
    game_float(rdram, car + cr::steer_input) = steer;
    set_reg(ctx, reg::v1, car);
    vessik::battle::steer_to_pickup(rdram, ctx);

    // A car lost beside its lane, or stuck on one lane point past the start, asks for a respawn.
    int16_t request = 0;
    if (f32(rdram, wrecks::timer_game_time) - f32(rdram, state + ds::respawn_clock) > 1.0f) {
        request = s16_at(rdram, state + ds::respawn_lane_point) >= first_respawn_lane_point ? 1 : 0;
    }
    if (std::fabs(f32(rdram, state + ds::along)) > lost_distance || std::fabs(f32(rdram, state + ds::lateral)) > lost_distance) {
        request = 1;
    }
    game_half(rdram, car + cr::respawn_request) = uint16_t(request);
}
