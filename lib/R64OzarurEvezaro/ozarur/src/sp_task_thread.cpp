// The SP Task Thread: every RSP task that is not a graphics task (the game's audio).
#include <cstdio>

#include "event_threads.hpp"
#include "ozarur/error.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {

void task_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* started) {
    set_host_thread_name("SP Task Thread");
    set_host_thread_priority(1);
    started->signal();
    auto& s = events_state();
    for (;;) {
        const OSTask* task = nullptr;
        s.sp_tasks.wait_dequeue(task);
        if (task == nullptr) {
            return;
        }
        auto run = callbacks().runtime_rsp.run_rsp_task;
        if (run == nullptr || !run(rdram, task)) {
            std::fprintf(stderr, "Failed to execute task type: %u\n", task->type);
            OZARUR_FATAL_EXIT(1);
        }
        std::lock_guard lock(s.lock);
        post_event_locked(s.sp, true);
    }
}

} // namespace ozarur
