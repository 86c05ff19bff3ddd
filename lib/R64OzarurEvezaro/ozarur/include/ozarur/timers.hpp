#pragma once
// Timers: the game arms them in game memory; the Timer Thread posts their messages through
// the host-message queue (requeue set, so none is lost to a full queue).
//
// The Timer Thread keeps its own copy of each armed timer, ordered by (deadline, game address),
// earliest first. Arming a timer that is still armed replaces its entry, so the set never holds
// a timer twice or under a stale deadline. A periodic timer's next deadline counts from the
// moment it fired: late expiries are not made up.
#include <cstdint>

#include "ozarur/game_memory.hpp"

namespace ozarur {

// osSetTimer, on a game thread: writes interval, deadline, queue and message into the record
// and hands the timer to the Timer Thread. Countdown 0 first expires one interval from now.
int32_t set_timer(uint8_t* rdram, GameAddress timer, uint64_t countdown, uint64_t interval, GameAddress queue,
                  uint32_t message);

// The Timer Thread runs from the runtime's start until the process ends; stopping it is for
// orderly tear-down (and tests), and drops every armed timer.
void start_timer_thread();
void stop_timer_thread();

} // namespace ozarur
