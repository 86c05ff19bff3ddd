#pragma once
// The runtime clock and the console's count register.
//
// Normally the host's steady clock since the program was loaded. In simulation mode the
// VI-driven clock takes over for good: a virtual time that the VI Thread advances by exactly
// 1/60 s per video interrupt, while the idle loop steps the VI Thread whenever the game has
// nothing left to do. The console's count runs at 46.875 MHz.
#include <chrono>
#include <cstdint>

namespace ozarur {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr uint64_t count_rate = 46'875'000;

// Microseconds times 46.875, without the fraction.
constexpr uint64_t ns_to_count(uint64_t ns) { return ((ns / 1000) * 46875) / 1000; }
constexpr uint64_t count_to_ns(uint64_t count) { return (count * 1000 / 46875) * 1000; }

// Nanoseconds since the start time, or the virtual time under the VI-driven clock. Also the
// clock of the program's UI, input and mod code. Any thread.
uint64_t current_time_ns();
uint32_t get_count();   // osGetCount: the count truncated to 32 bits
uint64_t get_time();    // osGetTime: the count in 64 bits

// The steady-clock reading taken when the program was loaded.
SteadyTime runtime_start_time();
// Sleeps in whole milliseconds, rounded up, until `time`; returns at once when it has passed.
void sleep_until(SteadyTime time);

// The VI-driven clock: switched on once (continuing from the real elapsed time), never off.
void enable_turbo_time();
bool is_turbo_time();
void set_virtual_time_us(uint64_t microseconds);  // the VI Thread, every interrupt

// The VI Thread's step gate under the VI-driven clock, one step at a time. `release_vi_thread`
// (the idle loop) lets it take one step, unless the last one is not taken or not finished yet;
// `wait_vi_step` waits for a step not yet taken or the timeout, and takes one either way;
// `finish_vi_step` (once the interrupt's messages are posted) ends it; `settle_vi_step` (the
// idle loop, before it looks for messages) waits for the step released last to be finished,
// so that its messages are pending before the idle loop decides whether to step again.
void release_vi_thread();
void wait_vi_step(std::chrono::milliseconds timeout);
void finish_vi_step();
void settle_vi_step();
// How long the VI Thread waits for a release before it steps anyway (50 ms): the game that does
// not idle still sees its retraces. A run that must follow the game's pace alone, whatever the
// host's load (the end-to-end test's), lengthens it.
void set_vi_step_limit(std::chrono::milliseconds limit);
std::chrono::milliseconds vi_step_limit();
uint64_t vi_steps_released();  // the steps released so far

// Back to the real clock with no steps pending (tests only).
void reset_clock_for_tests();

} // namespace ozarur
