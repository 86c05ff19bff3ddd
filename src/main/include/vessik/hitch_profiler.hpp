#pragma once
// The hitch profiler: a diagnostic sampler for frame hitches, on only when VESSIK_HITCH_LOG
// names a file. A thread samples the call stacks of the program's other threads every
// millisecond and writes a compact text log; a second thread keeps the thread list current.
//
// Threads are sampled by a signal that the sampled thread answers by walking its own stack (it is
// never suspended from outside). The walk must not take locks the interrupted code may hold; the
// unwinder here finds frames through the loader's lock-free object lookup. A thread that does
// not answer within 100 ms is given up and a "watchdog" event logged; it is left out of later
// ticks until its answer comes late (one that blocks the signal stays out).
//
// Log records, one per line, the kind first:
//   F <ticks per second>            once, first (ticks are nanoseconds)
//   M <base> <size> <path>          a loaded module (hexadecimal base and size)
//   T <thread id> <name>            a thread's name, again whenever it changes
//   E <time> <text>                 an event ("D"/"d" graphics task, "P"/"p" present, "watchdog")
//   S <stack id> <address>...       a stack, innermost first, before its first sample
//   s <time> <thread id> <stack id> <cpu ns since the previous tick>
// Times are microseconds since the profiler started.
#include <cstdint>
#include <string_view>

namespace vessik {

// Starts the profiler when VESSIK_HITCH_LOG is set and not empty; once per process.
void hitch_profiler_start();
// Appends an event; any thread.
void hitch_profiler_event(std::string_view text);
void hitch_display_list_event(int flag);
void hitch_present_event(int flag);

// The signal a sampled thread answers: a real-time one, which SDL's threads (unlike the
// profiling signal) leave unblocked.
int hitch_sample_signal();
// The stack hash that gives stacks their ids.
uint64_t hitch_stack_hash(const uintptr_t* addresses, int count);
// Flushes the log now (tests).
void hitch_profiler_flush();
// Blocks until the profiler has finished `count` more ticks; returns at once when it does not
// run (tests).
void hitch_profiler_wait_ticks(uint64_t count);

} // namespace vessik
