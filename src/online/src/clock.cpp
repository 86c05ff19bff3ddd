// The online clock: the system's steady clock plus the distance tests have moved it.
#include "vessik/online/clock.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace vessik::online {

namespace {

std::atomic<int64_t> offset_ns{0};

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
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() + offset_ns.load();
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
