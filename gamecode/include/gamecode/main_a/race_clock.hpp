#pragma once
// The HUD module's shared small routines: two readings of the race clock, the 16-bit packed
// time of the record tables (minutes bits 15-13, seconds 12-7, hundredths 6-0) and a filter that
// reverses the winding of a triangle command in a display list.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(race_clock_elapsed_8005FF94);      // f0 = clock - mark (a mark beyond the clock is dropped)
GAMECODE_ROUTINE(race_clock_remaining_8005FFDC);    // f0 = time allowed - elapsed
GAMECODE_ROUTINE(packed_fields_unpack_8006002C);    // a0 packed time, a1/a2/a3 -> minutes, seconds, hundredths
GAMECODE_ROUTINE(packed_fields_to_float_8006005C);  // a0 packed time -> f0 seconds
GAMECODE_ROUTINE(triangle_winding_flip_8006121C);   // a0 command -> v0 = 2

namespace gamecode::race_clock {
inline constexpr uint32_t timer_game_time = 0x8011'7488u;  // f32, the race clock
inline constexpr uint32_t race_time_accum = 0x8010'C034u;  // f32, the mark elapsed time counts from
inline constexpr uint32_t race_time_float = 0x8010'C204u;  // f32, the time allowed
} // namespace gamecode::race_clock
