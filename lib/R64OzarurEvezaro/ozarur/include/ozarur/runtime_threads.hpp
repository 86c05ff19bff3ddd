#pragma once
// Starting the runtime's own threads, in the order the Game Start Thread needs them.
#include <cstdint>

#include "ozarur/callbacks.hpp"

namespace ozarur {

// On the Game Start Thread, before the game starts: marks the caller as able to deliver
// messages directly (it runs the game's boot code), starts the Gfx, SP Task and VI threads and
// waits for the renderer (a renderer that fails to start ends the program), starts the Timer
// Thread, tells the host's audio output 48000 Hz, and starts the clean-up thread.
//
// The stop, on the main thread once the exit flag is set: signal_stop_semaphore(), join the
// Game Start Thread, join_event_threads(), join_thread_cleanup(), then the saving thread.
// The Timer Thread is never joined.
void start_runtime_threads(uint8_t* rdram, WindowHandle window);

} // namespace ozarur
