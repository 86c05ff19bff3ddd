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
// Stops the steady clock's share for the whole process, for good: from then on only
// `advance_clock` moves the online clock, so a test can put an event an exact distance before a
// time-out however slowly it runs. A process that holds it keeps no other time (no beacons,
// pings or roster gaps pass unless the test moves the clock).
void hold_clock();
// Registers a function that `advance_clock` calls (without any lock of its own held). Used by
// waits that sleep on a condition variable until a deadline of this clock.
void add_clock_waker(std::function<void()> waker);

inline constexpr int64_t ns_per_ms = 1'000'000;
inline constexpr int64_t ns_per_s = 1'000'000'000;

} // namespace vessik::online
