#include "ozarur/timers.hpp"

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/clock.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {

namespace {

struct Timer {
    uint64_t deadline = 0;
    uint64_t interval = 0;
    uint32_t queue = 0;
    uint32_t message = 0;
};

struct TimerAction {
    enum class Kind { add, stop } kind = Kind::add;
    GameAddress address = 0;
    Timer timer;
};

// Owned by the Timer Thread alone.
class TimerSet {
public:
    bool empty() const { return order_.empty(); }
    void put(GameAddress address, const Timer& timer) {
        remove(address);
        timers_[address] = timer;
        order_.emplace(timer.deadline, address);
    }
    std::pair<GameAddress, Timer> take_earliest() {
        auto [deadline, address] = *order_.begin();
        order_.erase(order_.begin());
        Timer timer = timers_.at(address);
        timers_.erase(address);
        return {address, timer};
    }
    void clear() {
        order_.clear();
        timers_.clear();
    }

private:
    void remove(GameAddress address) {
        auto found = timers_.find(address);
        if (found != timers_.end()) {
            order_.erase({found->second.deadline, address});
            timers_.erase(found);
        }
    }
    std::set<std::pair<uint64_t, GameAddress>> order_;
    std::map<GameAddress, Timer> timers_;
};

struct TimerThreadState {
    moodycamel::BlockingConcurrentQueue<TimerAction> actions{192};
    std::thread thread;
};
// Never destroyed: the Timer Thread runs until the process ends and waits in the queue.
TimerThreadState& g_timers = *new TimerThreadState;

// false when told to stop.
bool apply(TimerSet& set, const TimerAction& action) {
    if (action.kind == TimerAction::Kind::stop) {
        return false;
    }
    set.put(action.address, action.timer);
    return true;
}

void timer_thread_func() {
    set_host_thread_name("Timer Thread");
    set_host_thread_priority(3);
    TimerSet set;
    TimerAction action;
    for (;;) {
        while (g_timers.actions.try_dequeue(action)) {
            if (!apply(set, action)) {
                return;
            }
        }
        if (set.empty()) {
            g_timers.actions.wait_dequeue(action);
            if (!apply(set, action)) {
                return;
            }
            continue;
        }
        auto [address, timer] = set.take_earliest();
        if (!is_turbo_time()) {
            using namespace std::chrono;
            SteadyTime due = runtime_start_time() + nanoseconds(count_to_ns(timer.deadline));
            auto wait = duration_cast<microseconds>(due - steady_clock::now()).count();
            if (wait > 0 && g_timers.actions.wait_dequeue_timed(action, wait)) {
                set.put(address, timer);
                if (!apply(set, action)) {
                    return;
                }
                continue;
            }
        } else if (get_time() < timer.deadline) {
            // Virtual time has no host deadline: look again every millisecond.
            bool arrived = g_timers.actions.wait_dequeue_timed(action, 1000);
            set.put(address, timer);
            if (arrived && !apply(set, action)) {
                return;
            }
            continue;
        }
        // The next deadline is read at the moment of firing, before the game can see it.
        uint64_t fired_at = get_time();
        post_host_message(timer.queue, timer.message, false, true);
        if (timer.interval != 0) {
            timer.deadline = fired_at + timer.interval;
            set.put(address, timer);
        }
    }
}

} // namespace

int32_t set_timer(uint8_t* rdram, GameAddress timer, uint64_t countdown, uint64_t interval, GameAddress queue,
                  uint32_t message) {
    uint64_t now = get_time();
    Timer entry{(countdown != 0 ? countdown : interval) + now, interval, queue, message};
    // Host-order 64-bit fields: only the runtime reads them.
    std::memcpy(game_pointer(rdram, timer + timer_record::interval), &entry.interval, 8);
    std::memcpy(game_pointer(rdram, timer + timer_record::deadline), &entry.deadline, 8);
    game_word(rdram, timer + timer_record::queue) = queue;
    game_word(rdram, timer + timer_record::message) = message;
    g_timers.actions.enqueue(TimerAction{TimerAction::Kind::add, timer, entry});
    return 0;
}

void start_timer_thread() { g_timers.thread = std::thread(timer_thread_func); }

void stop_timer_thread() {
    if (g_timers.thread.joinable()) {
        g_timers.actions.enqueue(TimerAction{TimerAction::Kind::stop});
        g_timers.thread.join();
    }
}

} // namespace ozarur
