// The event table, the video routines' side of the video state, task routing, start and stop.
#include "ozarur/events.hpp"

#include <cstdio>
#include <string>
#include <thread>

#include "event_threads.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/error.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/renderer.hpp"

namespace ozarur {

namespace {

struct EventThreads {
    std::thread gfx, sp_task, vi;
    // Outlive the threads that signal them.
    moodycamel::LightweightSemaphore gfx_started, task_started;
};
EventThreads g_threads;

EventSlot* slot_for(uint32_t event) {
    auto& s = events_state();
    switch (HwEvent(event)) {
        case HwEvent::sp: return &s.sp;
        case HwEvent::si: return &s.si;
        case HwEvent::ai: return &s.ai;
        case HwEvent::dp: return &s.dp;
    }
    return nullptr;
}

const char* const driver_hint = "\nPlease make sure your GPU drivers and your OS are up to date.";

// The start-up message for a renderer set-up result; empty when there is none to show.
std::string startup_error_text(uint32_t result, const std::string& api) {
    switch (result) {
        case 1: return "Failed to load dynamic libraries. Make sure the DLLs are next to the zarnik executable.";
        case 2: return api + " is not supported on this platform. Please select a different graphics API.";
        case 3: return "Unable to initialize " + api + "." + driver_hint;
        case 4: return std::string("Unable to find compatible graphics device.") + driver_hint;
        default: return {};
    }
}

} // namespace

EventsState& events_state() {
    static EventsState state;
    return state;
}

void post_event_locked(const EventSlot& slot, bool requeue) {
    if (slot.queue != 0) {
        post_host_message(slot.queue, slot.message, false, requeue);
    }
}

void init_events(uint8_t* rdram, WindowHandle window) {
    g_threads.gfx = std::thread(gfx_thread_func, rdram, &g_threads.gfx_started, window);
    g_threads.sp_task = std::thread(task_thread_func, rdram, &g_threads.task_started);
    g_threads.gfx_started.wait();
    g_threads.task_started.wait();

    auto& s = events_state();
    if (s.renderer_ready.load()) {
        g_threads.vi = std::thread(vi_thread_func);
        return;
    }
    std::string text = startup_error_text(s.setup_result.load(), renderer::graphics_api_display_name(s.graphics_api.load()));
    if (!text.empty()) {
        show_error_message("An error has been encountered on startup: " + text);
    }
    // No game can run without a renderer; end here rather than through an uncaught exception.
    std::fprintf(stderr, "Failed to initialize the renderer\n");
    OZARUR_FATAL_EXIT(1);
}

void join_event_threads() {
    if (g_threads.gfx.joinable()) {
        g_threads.gfx.join();
    }
    if (g_threads.vi.joinable()) {
        g_threads.vi.join();
    }
    if (g_threads.sp_task.joinable()) {
        events_state().sp_tasks.enqueue(nullptr);
        g_threads.sp_task.join();
    }
}

void submit_rsp_task(uint8_t* rdram, GameAddress task) {
    auto* record = reinterpret_cast<const OSTask*>(game_pointer(rdram, task));
    auto& s = events_state();
    if (record->type == task_type_graphics) {
        if (is_turbo_time()) {
            // Under the VI-driven clock graphics tasks are not drawn: they end as they are
            // submitted, so their messages are pending before the idle loop could step the
            // clock, and a frame stands for the same retraces however the host's threads run.
            std::lock_guard lock(s.lock);
            post_event_locked(s.sp, true);
            post_event_locked(s.dp, true);
            return;
        }
        s.gfx_actions.enqueue(SpTaskAction{*record});
    } else {
        s.sp_tasks.enqueue(record);  // the game keeps it alive until its RSP-done message
    }
}

void set_event_message(uint32_t event, GameAddress queue, uint32_t message) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    if (EventSlot* slot = slot_for(event)) {
        *slot = EventSlot{queue, message};
    }
}

void post_si_event() {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    post_event_locked(s.si, true);
}

void vi_set_event(GameAddress queue, uint32_t message, int32_t retrace_count) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    s.next.retrace_queue = queue;
    s.next.retrace_message = message;
    s.next.retrace_count = retrace_count;
}

void vi_swap_buffer(GameAddress framebuffer) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    s.next.origin = framebuffer;
}

void vi_set_mode(uint8_t* rdram, GameAddress mode) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    s.next.mode = &game_word(rdram, mode);
    s.next.control = s.next.mode[1];
}

void vi_set_special_features(uint32_t flags) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    const uint32_t* mode = s.next.mode ? s.next.mode : default_vi_mode();
    s.next.control = apply_vi_special_features(s.next.control, flags, mode[1]);
}

void vi_black(bool on) {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    if (on) {
        s.next.features |= vi_feature_black;
    } else {
        s.next.features &= ~vi_feature_black;
    }
}

uint32_t vi_current_framebuffer() {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    return s.current.origin;
}

uint32_t vi_next_framebuffer() {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    return s.next.origin;
}

ViState vi_next_state() {
    auto& s = events_state();
    std::lock_guard lock(s.lock);
    return s.next;
}

uint32_t renderer_setup_result() { return events_state().setup_result.load(); }
uint32_t chosen_graphics_api() { return events_state().graphics_api.load(); }

void reset_events_for_tests() {
    auto& s = events_state();
    {
        std::lock_guard lock(s.lock);
        s.sp = s.si = s.ai = s.dp = EventSlot{};
        s.current = s.next = ViState{};
    }
    GfxAction action;
    while (s.gfx_actions.try_dequeue(action)) {
    }
    const OSTask* task;
    while (s.sp_tasks.try_dequeue(task)) {
    }
    s.setup_result = 0;
    s.graphics_api = 0;
    s.renderer_ready = false;
    s.vi_count = 0;
}

} // namespace ozarur
