#pragma once
// Stand-ins for the constants the game's math routines read from its data image (which comes
// with the user's ROM): the values a plain single-precision library would use (series and Padé
// coefficients, parts of pi) and small bounds and dead bands. Routines read them where the game
// keeps them, so tests of anything that turns, normalises or measures need them in place.
#include <cstdint>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

// Sine and cosine of the boot segment (doubles at 0x8001C1A8 and 0x8001C1F8 and their
// results for large and NaN arguments).
void write_boot_math_constants(GameMemory& mem);
// The engine layer's: tangent, arc tangent, arc tangent of two arguments, arc sine, the length
// bounds, the fallback axis of the orientation build and the dead bands of the axis rotations.
void write_engine_math_constants(GameMemory& mem);
// Both.
inline void write_math_constants(GameMemory& mem) {
    write_boot_math_constants(mem);
    write_engine_math_constants(mem);
}

// Values written by write_engine_math_constants that tests reason about.
namespace engine_math {
inline constexpr float tan_limit = 32768.0f;
inline constexpr float tan_small = 1.0f / 4096;
inline constexpr float atan_lower = 0.41421356f;   // tan(pi/8)
inline constexpr float atan_upper = 2.4142137f;    // tan(3 pi/8)
inline constexpr float half_pi = 1.5707964f;
inline constexpr float quarter_pi = 0.78539819f;
inline constexpr float pi = 3.1415927f;
inline constexpr float length_min = 1.0e-12f;      // both inverse square root bounds
inline constexpr double fallback_axis_length = 1.0e-4;
inline constexpr float fallback_axis[3] = {1, 0, 0};
inline constexpr float dead_band = 1.0f / 1024;    // every rotation ignores |angle| <= this
inline constexpr float arcsine_small = 1.0f / 4096;
} // namespace engine_math

} // namespace gamecode::testing
