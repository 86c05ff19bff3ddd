#pragma once
// Computer drivers' fixtures: round stand-ins for the driver's, the placement's and the path
// movers' game-data constants, and drone lanes laid out as straight parallel lines or as four
// concentric circles.
#include <array>
#include <cmath>
#include <cstdint>

#include "gamecode/main_b/car_placement.hpp"
#include "gamecode/main_b/computer_drivers.hpp"
#include "gamecode/main_b/path_movers.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/path_fixtures.hpp"

namespace gamecode::testing {

namespace drone_values {
// Lanes and lane choice.
inline constexpr float search_bound = 2500.0f;  // 50 units
inline constexpr float moving_threshold = 1.0f;
inline constexpr float speed_match_window = 2000.0f;
inline constexpr float shortest_scored_segment = 1.0f;
inline constexpr float distance_score_slope = 0.05f;
inline constexpr float choice_speed_unit = 1.0f;
// Driving.
inline constexpr float drive_speed_unit = 1.0f;
inline constexpr float lateral_dead_zone = 4.0f;
inline constexpr float far_off_lane_factor = 0.25f;
inline constexpr float lateral_slowdown = 1.0e-4f;
inline constexpr float shortest_look_ahead = 1.0f;
inline constexpr float target_speed_scale = 1.0f;
inline constexpr float throttle_gain = 0.02f;
inline constexpr float steer_aim_scale = 60.0f;
inline constexpr float steer_angle_limit = 3.1415927f;
inline constexpr float steer_gain = 0.63661977f;  // 2 / pi: straight ahead steers 0
inline constexpr float slope_factor = 0.75f;
inline constexpr float min_speed = 30.0f;
// Traffic.
inline constexpr float traffic_min_speed = 5.0f;
inline constexpr float traffic_speed_unit = 1.0f;
inline constexpr float slow_sideways_factor = 0.5f;
inline constexpr float traffic_range_sq = 40000.0f;  // 200 units
inline constexpr double middle_band_slope = 1.0 / 160;
inline constexpr float close_car_factor = 0.25f;
inline constexpr float strong_avoidance = 0.5f;
inline constexpr float lane_mode_factors[6] = {0.5f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f};  // K0 K5 K2 K1a K1b K1s
// Placement.
inline constexpr float velocity_cut_off = 0.5f;
// Path movers.
inline constexpr float pi = 3.1415927f;
inline constexpr float turn_change_max = 0.05f, turn_change_min = -0.05f;
inline constexpr float distance_reset = 1.0e6f;
inline constexpr float turn_max = 1.0f, turn_min = -1.0f;
} // namespace drone_values

inline void write_drone_constants(GameMemory& mem) {
    namespace k = computer_drivers;
    namespace v = drone_values;
    mem.put_f32(k::search_bound, v::search_bound);
    mem.put_f32(k::moving_threshold, v::moving_threshold);
    mem.put_f32(k::speed_match_window, v::speed_match_window);
    mem.put_f32(k::shortest_scored_segment, v::shortest_scored_segment);
    mem.put_f32(k::distance_score_slope, v::distance_score_slope);
    mem.put_f32(k::choice_speed_unit, v::choice_speed_unit);
    mem.put_f32(k::drive_speed_unit, v::drive_speed_unit);
    mem.put_f32(k::lateral_dead_zone, v::lateral_dead_zone);
    mem.put_f32(k::far_off_lane_factor, v::far_off_lane_factor);
    mem.put_f32(k::lateral_slowdown, v::lateral_slowdown);
    mem.put_f32(k::shortest_look_ahead, v::shortest_look_ahead);
    mem.put_f32(k::target_speed_scale, v::target_speed_scale);
    mem.put_f32(k::throttle_gain, v::throttle_gain);
    mem.put_f32(k::steer_aim_scale, v::steer_aim_scale);
    mem.put_f32(k::steer_angle_limit, v::steer_angle_limit);
    mem.put_f32(k::steer_gain, v::steer_gain);
    for (uint32_t c = 0; c < 4; ++c) {
        mem.put_f32(k::drone_slope_factor + 4 * c, v::slope_factor);
        mem.put_f32(k::drone_min_speed + 4 * c, v::min_speed);
    }
    mem.put_f32(k::traffic_min_speed, v::traffic_min_speed);
    mem.put_f32(k::traffic_speed_unit, v::traffic_speed_unit);
    mem.put_f32(k::slow_sideways_factor, v::slow_sideways_factor);
    mem.put_f32(k::traffic_range_sq, v::traffic_range_sq);
    mem.put_f64(k::middle_band_slope, v::middle_band_slope);
    mem.put_f32(k::close_car_factor, v::close_car_factor);
    mem.put_f32(k::strong_avoidance, v::strong_avoidance);
    for (uint32_t i = 0; i < 6; ++i) {
        mem.put_f32(k::lane_mode_factors + 4 * i, v::lane_mode_factors[i]);
    }
    mem.put_f32(car_placement::velocity_cut_off, v::velocity_cut_off);

    namespace m = path_movers;
    mem.put_f32(m::turn_change_max, v::turn_change_max);
    mem.put_f32(m::turn_change_min, v::turn_change_min);
    mem.put_f32(m::distance_reset, v::distance_reset);
    mem.put_f32(m::full_turn, 2 * v::pi);
    mem.put_f32(m::error_max, v::pi);
    mem.put_f32(m::error_min, -v::pi);
    mem.put_f32(m::turn_max, v::turn_max);
    mem.put_f32(m::turn_min, v::turn_min);
    mem.put_f32(m::yaw_max, v::pi);
    mem.put_f32(m::yaw_min, -v::pi);
}

// Four straight lanes along +z, lane k at x = 8 k with counts[k] points 20 apart from z = 0,
// every point of speed code `speed`; one node (all lanes at point 0) that is also the loop start.
inline PathSpec straight_lanes(std::array<int, 4> counts = {24, 24, 24, 24}, uint8_t speed = 60) {
    PathSpec path;
    path.spine = {{0, 0, 0}, {0, 0, 100}};
    for (int16_t k = 0; k < 4; ++k) {
        for (int16_t i = 0; i < counts[k]; ++i) {
            path.lanes[k].push_back({int16_t(8 * k), 0, int16_t(20 * i), speed});
        }
    }
    PathCheckpoint node;
    node.crossings[0] = 0;
    for (int k = 1; k <= 4; ++k) {
        node.crossings[k] = 0;
    }
    path.checkpoints.push_back(node);
    return path;
}

// Four concentric circles about the origin, lane k of radius `radius` + 8 k, each of `count`
// points run counter-clockwise seen from above (+x toward +z) from (r, 0, 0), speed code `speed`.
inline PathSpec loop_lanes(float radius = 200, int count = 64, uint8_t speed = 60) {
    PathSpec path = straight_lanes({0, 0, 0, 0}, speed);
    for (int k = 0; k < 4; ++k) {
        const float r = radius + 8.0f * float(k);
        for (int i = 0; i < count; ++i) {
            const double a = 2 * 3.14159265358979 * i / count;
            path.lanes[k].push_back({int16_t(std::lround(r * std::cos(a))), 0, int16_t(std::lround(r * std::sin(a))), speed});
        }
    }
    return path;
}

} // namespace gamecode::testing
