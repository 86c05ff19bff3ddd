// The VI Thread: video interrupts, the registers they show, retrace and audio messages.
#include <chrono>

#include "event_threads.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {

namespace {

constexpr uint32_t g_default_mode[20] = {
    0x02000000, 0x311E, 0x140, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
};

// Real clock: interrupt k is due k/60 s after the start. Lateness is not made up by a burst:
// the count follows the clock afterwards.
void pace_real_clock(EventsState& s) {
    using namespace std::chrono;
    uint64_t due_ns = (s.vi_count.load() * 1'000'000 / 60) * 1000;
    SteadyTime next = runtime_start_time() + nanoseconds(due_ns);
    SteadyTime now = steady_clock::now();
    if (duration_cast<seconds>(next - now).count() >= 2) {
        next = now;
    }
    sleep_until(next);
    s.vi_count.store(current_time_ns() * 60 / 1'000'000'000 + 1);
}

// VI-driven clock: one interrupt per step of the idle loop, at least one per 50 ms (the limit).
void pace_vi_driven_clock(EventsState& s) {
    wait_vi_step(vi_step_limit());
    uint64_t count = s.vi_count.fetch_add(1) + 1;
    set_virtual_time_us(count * 1'000'000 / 60);
}

} // namespace

const uint32_t* default_vi_mode() { return g_default_mode; }

ViRegisters compute_vi_registers(const ViState& state) {
    const uint32_t* m = state.mode ? state.mode : g_default_mode;
    ViRegisters r{};
    r.status = state.control;
    r.origin = virtual_to_physical(state.origin) + m[10];
    r.width = m[2];
    r.v_intr = m[14];
    r.v_current = 0;
    r.burst = m[3];
    r.v_sync = m[4];
    r.h_sync = m[5];
    r.leap = m[6];
    r.h_start = (state.features & vi_feature_black) ? 0 : m[7];
    r.v_start = m[12];
    r.v_burst = m[13];
    r.x_scale = m[8];
    r.y_scale = m[11];
    return r;
}

uint32_t apply_vi_special_features(uint32_t control, uint32_t flags, uint32_t mode_control) {
    if (flags & 0x01) control |= 0x08;     // gamma
    if (flags & 0x02) control &= ~0x08u;
    if (flags & 0x04) control |= 0x04;     // gamma dither
    if (flags & 0x08) control &= ~0x04u;
    if (flags & 0x10) control |= 0x10;     // divot
    if (flags & 0x20) control &= ~0x10u;
    if (flags & 0x40) {                    // dither filter on, anti-alias mode off
        control |= 0x10000;
        control &= ~0x300u;
    }
    if (flags & 0x80) {
        control &= ~0x10000u;
        control |= mode_control & 0x300;
    }
    return control;
}

bool RetraceCounter::step(int32_t retrace_count) {
    if (remaining <= 1) {
        remaining = retrace_count < 1 ? 1 : retrace_count;
        return true;
    }
    remaining -= 1;
    return false;
}

void vi_thread_func() {
    set_host_thread_name("VI Thread");
    set_host_thread_priority(4);
    if (exit_requested()) {
        return;
    }
    auto& s = events_state();
    RetraceCounter retrace;
    bool second_placeholder = false;
    ViRegisters registers{};  // those of the previous interrupt; zero the first time

    for (;;) {
        bool vi_driven = is_turbo_time();
        if (vi_driven) {
            pace_vi_driven_clock(s);
        } else {
            pace_real_clock(s);
        }

        bool game_running = is_game_started();
        if (!game_running) {
            uint32_t origin = second_placeholder ? placeholder_framebuffer_b : placeholder_framebuffer_a;
            second_placeholder = !second_placeholder;
            {
                std::lock_guard lock(s.lock);
                s.next.mode = g_default_mode;
                s.next.control = default_vi_control;
                s.next.origin = origin;
            }
            s.gfx_actions.enqueue(DummyWorkloadAction{origin});
        }
        if (!is_turbo_time()) {
            s.gfx_actions.enqueue(ScreenUpdateAction{registers});
        }
        {
            std::lock_guard lock(s.lock);
            registers = compute_vi_registers(s.next);
            s.current = s.next;
        }
        if (game_running) {
            std::lock_guard lock(s.lock);
            // A real-clock interrupt due after the switch to the VI-driven clock posts nothing:
            // it would land wherever the game happened to be, and the steps alone bring the
            // interrupts from the switch on. Read under the events lock, which the game's
            // `osViSetEvent` takes too: a switch this read misses comes before any retrace queue.
            if (vi_driven || !is_turbo_time()) {
                if (retrace.step(s.current.retrace_count) && s.current.retrace_queue != 0) {
                    post_event_locked(EventSlot{s.current.retrace_queue, s.current.retrace_message}, false);
                }
                post_event_locked(s.ai, false);
            }
        }
        if (vi_driven) {
            finish_vi_step();
        }
        if (auto callback = callbacks().events.vi_callback) {
            callback();
        }
        if (exit_requested()) {
            return;
        }
    }
}

} // namespace ozarur
