#include "ozarur/clock.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ozarur {

namespace {

// Read during static initialisation, before the runtime starts.
const SteadyTime g_start_time = std::chrono::steady_clock::now();

struct VirtualClock {
    std::atomic<bool> on{false};
    std::atomic<uint64_t> time_us{0};
};
VirtualClock g_virtual;

struct ViStepGate {
    std::mutex lock;
    std::condition_variable wake;     // the VI Thread waits for a release
    std::condition_variable settled;  // the idle loop waits for a step's messages
    std::atomic<uint64_t> steps{0};
    uint64_t last_seen = 0;  // the VI Thread's, under the lock
    bool stepping = false;   // a step taken whose messages are not all posted yet, under the lock
};
ViStepGate g_gate;
std::atomic<int64_t> g_step_limit_ms{50};

uint64_t real_elapsed_ns() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - g_start_time)
                        .count());
}

} // namespace

uint64_t current_time_ns() {
    if (g_virtual.on.load()) {
        return g_virtual.time_us.load() * 1000;
    }
    return real_elapsed_ns();
}

uint32_t get_count() { return uint32_t(get_time()); }
uint64_t get_time() { return ns_to_count(current_time_ns()); }

SteadyTime runtime_start_time() { return g_start_time; }

void sleep_until(SteadyTime time) {
    auto now = std::chrono::steady_clock::now();
    if (now < time) {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(time - now);
        std::this_thread::sleep_for(ms);
    }
}

void enable_turbo_time() {
    if (g_virtual.on.load()) {
        return;
    }
    // Continue from the real elapsed time so the clock does not jump.
    g_virtual.time_us.store(real_elapsed_ns() / 1000);
    g_virtual.on.store(true);
}

bool is_turbo_time() { return g_virtual.on.load(); }
void set_virtual_time_us(uint64_t microseconds) { g_virtual.time_us.store(microseconds); }

void release_vi_thread() {
    {
        std::lock_guard lock(g_gate.lock);
        // One step at a time: a step released but not taken yet, or taken but with its messages
        // still on their way, would let a second interrupt land in the middle of the game's work.
        if (g_gate.stepping || g_gate.steps.load() != g_gate.last_seen) {
            return;
        }
        g_gate.steps.fetch_add(1);
    }
    g_gate.wake.notify_all();
}

void wait_vi_step(std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_gate.lock);
    g_gate.wake.wait_for(lock, timeout, [] { return g_gate.steps.load() > g_gate.last_seen; });
    g_gate.last_seen = g_gate.steps.load();
    g_gate.stepping = true;
}

void finish_vi_step() {
    {
        std::lock_guard lock(g_gate.lock);
        g_gate.stepping = false;
    }
    g_gate.settled.notify_all();
}

void settle_vi_step() {
    std::unique_lock lock(g_gate.lock);
    // The VI Thread takes a released step at once and posts its messages without waiting on
    // the game: the limit only bounds a wait on a VI Thread that has ended.
    g_gate.settled.wait_for(lock, vi_step_limit(),
                            [] { return !g_gate.stepping && g_gate.steps.load() == g_gate.last_seen; });
}

uint64_t vi_steps_released() { return g_gate.steps.load(); }

void set_vi_step_limit(std::chrono::milliseconds limit) { g_step_limit_ms.store(limit.count()); }
std::chrono::milliseconds vi_step_limit() { return std::chrono::milliseconds(g_step_limit_ms.load()); }

void reset_clock_for_tests() {
    g_virtual.on.store(false);
    g_virtual.time_us.store(0);
    g_step_limit_ms.store(50);
    std::lock_guard lock(g_gate.lock);
    g_gate.last_seen = g_gate.steps.load();
    g_gate.stepping = false;
}

} // namespace ozarur
