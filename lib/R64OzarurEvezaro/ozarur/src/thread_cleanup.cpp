// The clean-up thread: joins the host threads of ended game threads and frees their contexts.
#include <condition_variable>
#include <mutex>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/runtime_state.hpp"
#include "ozarur/threads.hpp"
#include "thread_context.hpp"

namespace ozarur {

namespace {

struct CleanupState {
    moodycamel::BlockingConcurrentQueue<UltraThreadContext*> queue{192};
    std::thread thread;
    std::mutex count_lock;
    std::condition_variable count_changed;
    uint64_t cleaned = 0;
};
CleanupState g_cleanup;

void clean(UltraThreadContext* context) {
    context->host_thread.join();
    delete context;
    {
        std::lock_guard lock(g_cleanup.count_lock);
        g_cleanup.cleaned++;
    }
    g_cleanup.count_changed.notify_all();
}

void thread_cleanup_func() {
    set_host_thread_name("Thread Cleanup");
    UltraThreadContext* context = nullptr;
    while (!exit_requested()) {
        if (g_cleanup.queue.wait_dequeue_timed(context, 10000)) {
            clean(context);
        }
    }
    // Threads that ended just before the exit are already leaving their bodies.
    while (g_cleanup.queue.try_dequeue(context)) {
        clean(context);
    }
}

} // namespace

void queue_thread_cleanup(UltraThreadContext* context) { g_cleanup.queue.enqueue(context); }

uint64_t cleaned_thread_count() {
    std::lock_guard lock(g_cleanup.count_lock);
    return g_cleanup.cleaned;
}

bool wait_threads_cleaned(uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_cleanup.count_lock);
    return g_cleanup.count_changed.wait_for(lock, timeout, [&] { return g_cleanup.cleaned >= count; });
}

void start_thread_cleanup() { g_cleanup.thread = std::thread(thread_cleanup_func); }

void join_thread_cleanup() {
    if (g_cleanup.thread.joinable()) {
        g_cleanup.thread.join();
    }
}

} // namespace ozarur
