#pragma once
// What the DualSense haptics and Steam Controller tone players share: a stop request that ends a
// player's waits at once, the steady clock in nanoseconds, and the reaper's sweep, which stops
// and takes out players not listed for a while and joins their threads outside the map's mutex
// (a thread slow to end never blocks the rumble engine).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vessik::input {

class StopRequest {
public:
    // Waits up to `ns`; false once the stop is requested.
    bool wait(int64_t ns) {
        std::unique_lock lock(mutex_);
        return !wake_.wait_for(lock, std::chrono::nanoseconds(ns), [this] { return stopped_.load(); });
    }
    void request() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        wake_.notify_all();
    }
    bool requested() const { return stopped_.load(); }

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

inline int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Players whose `last_seen` lies more than `after` ns before `now` are stopped, removed, joined
// and freed; returns how many.
template <class Player>
int reap_stale_players(std::mutex& mutex, std::map<std::string, std::unique_ptr<Player>>& players, int64_t now,
                       int64_t after, std::atomic<int64_t> Player::*last_seen) {
    std::vector<std::unique_ptr<Player>> removed;
    {
        std::lock_guard lock(mutex);
        for (auto it = players.begin(); it != players.end();) {
            if (now - ((*it->second).*last_seen).load() > after) {
                it->second->stop.request();
                removed.push_back(std::move(it->second));
                it = players.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& player : removed) player->thread.join();
    return int(removed.size());
}

} // namespace vessik::input
