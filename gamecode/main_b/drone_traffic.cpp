// Computer-car traffic: the look-ahead point turned into a step-long aim in the car's frame,
// moved aside and slowed for the cars ahead in the same path, then shaped by the lane's
// behaviour code.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/computer_drivers.hpp"
#include "main_b/drone_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::main_b::drone;
namespace cr = gamecode::car_record;
namespace ds = gamecode::drone_state;
namespace k = gamecode::computer_drivers;

namespace {

constexpr float stopped_target_speed = 100.0f;
constexpr float player_side_range = 60.0f, player_ahead_range = 200.0f;
constexpr float obstacle_side_range = 8.0f;
constexpr float close_range = 20.0f, middle_range = 100.0f;

enum LaneMode : uint32_t { mode_follow = 1, mode_straight = 2, mode_frozen_raw = 3, mode_raw = 4, mode_scaled = 5 };

float lane_mode_factor(uint8_t* rdram, uint32_t i) { return f32(rdram, k::lane_mode_factors + 4 * i); }

// The aim of a step that leaves the traffic logic out: kept with no previous aim.
void plain_aim(uint8_t* rdram, uint32_t car, uint32_t state, uint32_t prev, Vec3 aim) {
    game_byte(rdram, car + cr::no_player_near) = 0;
    store_vec3(rdram, state + ds::aim, aim);
    store_vec3(rdram, prev, {0.0f, 0.0f, 0.0f});
}

} // namespace

extern "C" void drone_target_adjust_80071FBC(uint8_t* rdram, GameContext* ctx) {
    const int32_t pi = int16_t(a_u32(ctx, reg::s7));
    const uint32_t car = cr::address(uint32_t(pi));
    const uint32_t state = state_of(rdram, car);
    const uint32_t prev = k::drone_aim_prev + 12 * uint32_t(pi), raw = k::drone_aim_raw + 12 * uint32_t(pi);
    GameStackFrame frame(ctx, 0x148);
    const uint32_t offset = frame.address(0x20), local = frame.address(0x2C);
    const uint32_t m_slot = frame.address(k::traffic_factor_slot);
    const uint32_t orientation = car + cr::orientation_copy;
    const Vec3 own_lead = load_vec3(rdram, car + cr::lead_point);

    const Vec3 aim = load_vec3(rdram, state + ds::aim);
    store_vec3(rdram, offset, {aim.x - own_lead.x, aim.y - own_lead.y, aim.z - own_lead.z});
    vector_products(rdram, ctx, offset, local, orientation);
    const Vec3 l = load_vec3(rdram, local);

    const float speed = f32(rdram, car + cr::speed);
    if (f32(rdram, car + cr::inverse_step_time) == 0.0f || speed < f32(rdram, k::traffic_min_speed)) {
        game_float(rdram, state + ds::target_speed) = stopped_target_speed;
        plain_aim(rdram, car, state, prev, {0.0f, l.y, l.z});
        return;
    }
    const int32_t lane = s16_at(rdram, state + ds::respawn_lane), point = s16_at(rdram, state + ds::respawn_lane_point);
    const float lane_speed = f32(rdram, k::traffic_speed_unit) * float(speed_code(rdram, lane, point));
    if (speed < lane_speed * 0.5f) {
        game_float(rdram, state + ds::target_speed) = lane_speed * 1.5f;
        plain_aim(rdram, car, state, prev, {f32(rdram, k::slow_sideways_factor) * l.x, l.y, l.z});
        return;
    }
    if (std::fabs(2.0f * l.x) > l.z) {
        plain_aim(rdram, car, state, prev, l);
        return;
    }

    const float scale = f32(rdram, car + cr::step_time) * speed / vector_length(rdram, ctx, local);
    Vec3 w{l.x * scale, l.y * scale, l.z * scale};
    Vec3 w0 = w;
    game_float(rdram, m_slot) = 1.0f;
    uint8_t near = 1;

    // The traffic scan. The car examined last stays for the lane behaviour's control-mode test.
    uint32_t examined = car;
    const int32_t slots = s8_at(rdram, k::car_slot_count);
    for (int32_t i = 0; i < slots; ++i) {
        const uint32_t other = cr::address(uint32_t(i));
        examined = other;
        set_reg(ctx, reg::v1, uint32_t(int32_t(s16_at(rdram, other + cr::car_index))));
        ghost_traffic_skip_hook(rdram, ctx);
        if (int16_t(a_u32(ctx, reg::v1)) == pi) {
            continue;
        }
        const Vec3 lead = load_vec3(rdram, other + cr::lead_point);
        store_vec3(rdram, offset, {lead.x - own_lead.x, lead.y - own_lead.y, lead.z - own_lead.z});
        vector_products(rdram, ctx, offset, local, orientation);
        const Vec3 r = load_vec3(rdram, local);
        if (r.x * r.x + r.z * r.z > f32(rdram, k::traffic_range_sq)) {
            continue;
        }
        if (game_byte(rdram, other + cr::driver_type) == cr::driven_by_player && std::fabs(r.x) < player_side_range &&
            std::fabs(r.z) < player_ahead_range) {
            near = 0;
        }
        if (r.z < 0.0f || std::fabs(r.x) > obstacle_side_range) {
            continue;
        }
        float h = 1.0f;
        if (r.z < close_range) {
            h = f32(rdram, k::close_car_factor);
        } else if (r.z < middle_range) {
            h = float(1.0 - double(middle_range - r.z) * game_double(rdram, k::middle_band_slope));
        }
        if (h < f32(rdram, m_slot)) {
            game_float(rdram, m_slot) = h;
        }
    }

    corvane_obstacle_hook(rdram, ctx);
    const float m = f32(rdram, m_slot);

    // Sideways away from the traffic: a small shift when heading on, a fixed one when it is strong.
    if (std::fabs(w.z) > 4.0f * std::fabs(w.x)) {
        const float shift = 8.0f * (1.0f - m);
        w.x = w.x >= 0.0f ? w.x - shift : w.x + shift;
    } else if (m < f32(rdram, k::strong_avoidance)) {
        w.x = w.x >= 0.0f ? -4.0f * (1.0f - m) : 4.0f * (1.0f - m);
    }

    // The lane's behaviour code.
    const uint32_t mode = game_byte(rdram, lane_point_address(rdram, lane, point) + lane_point::mode);
    const Vec3 p = load_vec3(rdram, prev), q = load_vec3(rdram, raw);
    float& target = game_float(rdram, state + ds::target_speed);
    if (p.x == 0.0f && p.z == 0.0f) {
        w.x = 0.0f;
        target *= 1.0f - (1.0f - m) * lane_mode_factor(rdram, 0);
    } else if (mode == mode_scaled || s16_at(rdram, examined + cr::control_mode) >= 0) {
        // Kept: the control mode is that of the last car of the scan, not this car's.
        w.x *= lane_mode_factor(rdram, 1);
    } else if (mode == mode_straight) {
        w = w0;
        target *= 1.0f - (1.0f - m) * lane_mode_factor(rdram, 2);
    } else if (mode == mode_follow) {
        w.x = p.x * lane_mode_factor(rdram, 4) + w0.x * lane_mode_factor(rdram, 3);
        target *= 1.0f - lane_mode_factor(rdram, 5) * (1.0f - m);
    } else if (mode == mode_frozen_raw) {
        w.x = w0.x - q.x;
        w0 = q;
    } else if (mode == mode_raw) {
        w.x = w0.x - q.x;
    } else {
        w.x = w.x * 0.5f + p.x * 0.5f;
    }

    game_byte(rdram, car + cr::no_player_near) = near;
    store_vec3(rdram, state + ds::aim, w);
    store_vec3(rdram, prev, w);
    store_vec3(rdram, raw, w0);
}
