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
} // namespace race_core

} // namespace gamecode::testing
