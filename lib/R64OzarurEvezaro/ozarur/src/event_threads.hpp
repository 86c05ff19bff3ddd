#pragma once
// Shared between the event table, the VI, Gfx and SP Task threads and the graphics settings.
#include <atomic>
#include <mutex>
#include <variant>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/callbacks.hpp"
#include "ozarur/events.hpp"

namespace ozarur {

// Work for the Gfx Thread.
struct SpTaskAction { OSTask task; };               // a copy: the game may reuse its record
struct ScreenUpdateAction { ViRegisters registers; };
struct UpdateConfigAction {};
struct DummyWorkloadAction { uint32_t framebuffer; };
using GfxAction = std::variant<SpTaskAction, ScreenUpdateAction, UpdateConfigAction, DummyWorkloadAction>;

struct EventSlot {
    uint32_t queue = 0;
    uint32_t message = 0;
};

struct EventsState {
    std::mutex lock;  // the events lock: the table and both video states
    EventSlot sp, si, ai, dp;
    ViState current, next;

    moodycamel::BlockingConcurrentQueue<GfxAction> gfx_actions{192};
    // Tasks in game memory; null ends the SP Task Thread.
    moodycamel::BlockingConcurrentQueue<const OSTask*> sp_tasks{192};

    std::atomic<uint32_t> setup_result{0};
    std::atomic<uint32_t> graphics_api{0};
    std::atomic<bool> renderer_ready{false};
    std::atomic<uint64_t> vi_count{0};
};
EventsState& events_state();

// Posts an event's message when a queue is registered; caller holds the events lock.
void post_event_locked(const EventSlot& slot, bool requeue);

void gfx_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* started, WindowHandle window);
void task_thread_func(uint8_t* rdram, moodycamel::LightweightSemaphore* started);
void vi_thread_func();

} // namespace ozarur
