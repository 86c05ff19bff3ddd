#include "prism/workers/retired_objects.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace Prism {

namespace {

struct Lists {
    std::mutex mutex;
    std::vector<std::shared_ptr<void>> pending;
    std::vector<std::shared_ptr<void>> previous;
};

std::atomic<bool> g_pipelined{false};

Lists& lists() {
    static Lists instance;
    return instance;
}

} // namespace

void RetiredObjects::retireObject(std::shared_ptr<void> object) {
    Lists& l = lists();
    std::lock_guard lock(l.mutex);
    l.pending.push_back(std::move(object));
}

void RetiredObjects::setPipelined(bool pipelined) { g_pipelined.store(pipelined); }
bool RetiredObjects::pipelined() { return g_pipelined.load(); }

void RetiredObjects::rotate() {
    Lists& l = lists();
    std::vector<std::shared_ptr<void>> released;
    {
        std::lock_guard lock(l.mutex);
        released.swap(l.previous);
        l.previous.swap(l.pending);
    }
}

void RetiredObjects::clear() {
    Lists& l = lists();
    std::vector<std::shared_ptr<void>> released;
    std::vector<std::shared_ptr<void>> alsoReleased;
    std::lock_guard lock(l.mutex);
    released.swap(l.previous);
    alsoReleased.swap(l.pending);
}

} // namespace Prism
