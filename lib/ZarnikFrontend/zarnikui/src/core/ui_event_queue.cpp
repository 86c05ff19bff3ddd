// The UI event queue: one program-wide lock-free queue of records for mod callbacks.
#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstdio>

#include "zarnikui/core/events.hpp"

namespace zarnikui {

namespace {

struct UiEventQueue {
    moodycamel::ConcurrentQueue<UiEventRecord> records{1024};
    std::atomic<bool> overflow_reported{false};
};

UiEventQueue& queue() {
    static UiEventQueue instance;
    return instance;
}

} // namespace

void queue_ui_event(ResourceId element, const Event& event, const ModCallback& callback) {
    UiEventQueue& q = queue();
    // Nothing drains the queue yet: without a bound every event of an element with mod
    // callbacks would stay in memory for the rest of the run.
    if (q.records.size_approx() >= ui_event_queue_limit) {
        UiEventRecord oldest;
        q.records.try_dequeue(oldest);
        if (!q.overflow_reported.exchange(true)) {
            std::printf("[zarnikui] The UI event queue holds %zu records; the oldest are dropped from now on\n",
                        ui_event_queue_limit);
            std::fflush(stdout);
        }
    }
    // A refused record (no memory for this thread's producer) is dropped.
    q.records.enqueue(UiEventRecord{element, event, callback});
}

bool take_ui_event(UiEventRecord& out) { return queue().records.try_dequeue(out); }

std::size_t ui_event_queue_size() { return queue().records.size_approx(); }

} // namespace zarnikui
