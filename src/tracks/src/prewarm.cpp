#include "vessik/tracks/prewarm.hpp"

#include <mutex>
#include <thread>

namespace vessik::prewarm {

namespace {
struct Prewarm {
    std::mutex mutex;
    bool started = false;
    Status status;
};
Prewarm& prewarm() {
    static Prewarm* p = new Prewarm();  // the detached worker may outlive static destruction
    return *p;
}
} // namespace

void start(const std::string& game_id) {
    Prewarm& p = prewarm();
    {
        std::lock_guard lock(p.mutex);
        if (p.started) return;
        p.started = true;
        p.status.active = true;
    }
    // No converted content exists yet: the worker has nothing to build and finishes at once.
    std::thread([game_id] {
        Prewarm& p = prewarm();
        std::lock_guard lock(p.mutex);
        p.status.progress = 1.0f;
        p.status.finished = true;
        p.status.active = false;
        p.status.current_item.clear();
    }).detach();
}

bool is_finished() {
    std::lock_guard lock(prewarm().mutex);
    return prewarm().status.finished;
}

Status get_status() {
    std::lock_guard lock(prewarm().mutex);
    return prewarm().status;
}

} // namespace vessik::prewarm
