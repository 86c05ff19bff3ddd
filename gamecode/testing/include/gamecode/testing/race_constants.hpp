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
} // namespace race_core

} // namespace gamecode::testing
