#pragma once
// The one steady clock of online play, in nanoseconds. Every time-out (join, silence, load,
// LAN expiry, notices, port-mapping renewal) reads it, so a test can move it forward instead of
// sleeping through one.
#include <cstdint>
#include <functional>

namespace vessik::online {

int64_t now_ns();
// Moves the clock forward by `ns` for the whole process and wakes every registered waker, so a
// thread that waits for a deadline on this clock looks at it again.
void advance_clock(int64_t ns);
// Registers a function that `advance_clock` calls (without any lock of its own held). Used by
// waits that sleep on a condition variable until a deadline of this clock.
void add_clock_waker(std::function<void()> waker);

inline constexpr int64_t ns_per_ms = 1'000'000;
inline constexpr int64_t ns_per_s = 1'000'000'000;

} // namespace vessik::online
