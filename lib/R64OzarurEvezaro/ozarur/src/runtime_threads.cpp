#include "ozarur/runtime_threads.hpp"

#include "ozarur/events.hpp"
#include "ozarur/replacements.hpp"
#include "ozarur/threads.hpp"
#include "ozarur/timers.hpp"

namespace ozarur {

void start_runtime_threads(uint8_t* rdram, WindowHandle window) {
    mark_runtime_thread();
    init_events(rdram, window);
    start_timer_thread();
    init_audio_interface();
    start_thread_cleanup();
}

} // namespace ozarur
