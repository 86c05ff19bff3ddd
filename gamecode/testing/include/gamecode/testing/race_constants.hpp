#pragma once
// Stand-ins for the constants the race core's physics and collision routines read from the
// game's data image (which comes with the user's ROM): round values of the right kind (biases,
// bounds, factors and thresholds) that tests can reason about, not the game's own figures.
// Routines read them where the game keeps them, so a test of anything that probes the track,
// moves a car or runs its drivetrain writes them first (with write_math_constants for the
// engine layer's).
#include <cstdint>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

void write_race_constants(GameMemory& mem);

// The values written, for tests that reason about them.
namespace race_core {
// Collision queries and curved surfaces.
inline constexpr float probe_floor_bias = 1.0f;     // x and z, so that truncation floors
inline constexpr float normalize_epsilon = 1.0e-6f;
inline constexpr float heading_vertical = 1.0e-4f;
inline constexpr double tube_axis_epsilon = 1.0e-3;
// Rigid body and force sums.
inline constexpr float accel_scale = 32.0f;
inline constexpr float overspeed_damping = 0.75f;
inline constexpr double row_lengths[3] = {1.0, 1.0, 1.0};
inline constexpr float yaw_damping_min_speed = 10.0f;
// Damage and the pair push; side k's level field is the two bits from 14 + 2k (side 4 the
// bits 0xC00000 of the wreck tests).
inline constexpr float damage_threshold = 1.0e6f;
inline constexpr float push_min_distance_sq = 0.01f;
inline constexpr float push_fallback = 250.0f;
inline constexpr float push_strength = 500.0f;
constexpr uint32_t damage_shift(uint32_t side) { return 14 + 2 * side; }
// Tyres, wheel forces and drag. The normal-load factor (a / dt - b) / dt is 1 at 60 steps a
// second.
inline constexpr float slip_scale = 1.0f / 400;     // forward and backward: continuous at 400
inline constexpr float load_scale_a = 1.0f / 3600, load_scale_b = 0.0f;
inline constexpr float rear_drive_scale = 0.75f, rear_grip_scale = 0.5f;
inline constexpr float drag_constant_low = 100.0f;
inline constexpr float surface_factor_1 = 0.25f, surface_factor_2 = 0.75f;
inline constexpr float surface_drag_1 = 2.0f, surface_drag_2 = 4.0f, surface_drag_other = 0.5f;
// Engine, gearbox and drivetrain.
inline constexpr float torque_lookup_scale = 0.5f;  // K0, also the thrust unit
inline constexpr float gear_ratio_scale = 1.0f;     // K1
inline constexpr float shift_speed_scale = 5000.0f; // K2
inline constexpr float boost_index_scale = 0.25f;   // both boost kinds
inline constexpr float gear_index_scale[3] = {1.0f, 0.5f, 0.25f};  // gear 1, gear 2, the others
inline constexpr float below_top_gear_factor = 0.75f;
inline constexpr float clutch_pedal_threshold = 0.5f;
inline constexpr float clutch_torque_scale = 1.0f;
inline constexpr double thrust_speed_divisor = 100.0;
inline constexpr float thrust_scale = 2000.0f;
// Path points and wrecks.
inline constexpr float lane_search_bound = 250000.0f;  // 500 units
inline constexpr double heading_behind = 3.14159265358979323846;
inline constexpr float bump_thresholds[3] = {1.0f, 1.5f, 2.0f};
inline constexpr float strike_threshold = -2000.0f;
inline constexpr float roof_threshold_thrust_car = 0.5f, roof_threshold = 0.0f;
// Wheel and body-point contacts.
inline constexpr float contact_floor_bias = 1.0f;   // both probes, x and z
inline constexpr float contact_factor_side = 0.5f, contact_factor_normal = 1.0f;
inline constexpr float contact_factor_one_sided[3] = {0.25f, 0.75f, 0.125f};  // x, y, z
inline constexpr double upright_limit = 0.5;
inline constexpr float forward_push_limit = 10.0f;
// Scenery objects: the group margin, the force factors and the step out of an object.
inline constexpr float group_reach_margin = 10.0f;
inline constexpr float scenery_normal_factor = 1.0f, scenery_tangent_factor = 0.5f;
inline constexpr float scenery_push = 0.5f;
} // namespace race_core

} // namespace gamecode::testing
