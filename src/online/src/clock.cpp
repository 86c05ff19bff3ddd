// The online clock: the system's steady clock plus the distance tests have moved it.
#include "vessik/online/clock.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace vessik::online {

namespace {

std::atomic<int64_t> offset_ns{0};
// Once held, the steady clock's reading at that moment: the online clock stops there.
std::atomic<int64_t> held_ns{-1};

int64_t steady_ns() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

struct Wakers {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

Wakers& wakers() {
    static Wakers& w = *new Wakers;
    return w;
}

} // namespace

int64_t now_ns() {
    int64_t held = held_ns.load();
    return (held >= 0 ? held : steady_ns()) + offset_ns.load();
}

void hold_clock() {
    int64_t unheld = -1;
    held_ns.compare_exchange_strong(unheld, steady_ns());
}

void advance_clock(int64_t ns) {
    offset_ns.fetch_add(ns);
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(wakers().mutex);
        copy = wakers().list;
    }
    for (auto& wake : copy) wake();
}

void add_clock_waker(std::function<void()> waker) {
    std::lock_guard lock(wakers().mutex);
    wakers().list.push_back(std::move(waker));
}

} // namespace vessik::online
