#pragma once
// Seconds since start-up from the console's time counter, and the text pulse: a triangle wave
// between 0 and 1 with a period of half a second that the pulsing text styles read.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(clock_seconds_800619B4);       // f0 = counter / counter rate
GAMECODE_ROUTINE(blink_phase_update_800619FC);  // text_pulse from clock_seconds

namespace gamecode::clock_pulse {
inline constexpr uint32_t counter_rate = 0x8001'AC10u;  // u64 counts per second, high word first
inline constexpr uint32_t text_pulse = 0x800F'AEFCu;    // f32, 0..1
inline constexpr uint32_t get_time_routine = 0x8000'6DA0u;    // osGetTime: v0:v1 = the counter
inline constexpr uint32_t ull_to_float_routine = 0x8000'8E08u;  // a0:a1 -> f0
} // namespace gamecode::clock_pulse
