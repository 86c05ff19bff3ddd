#include "prism/frames/shared_render_state.hpp"

namespace Prism {

void PresentQueue::markPresented(uint64_t presentId) {
    std::lock_guard lock(mutex_);
    if (presentId > presentedId_) {
        presentedId_ = presentId;
    }
    changed_.notify_all();
}

void PresentQueue::waitForPresentId(uint64_t presentId) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return presentedId_ >= presentId || stopped_; });
}

void PresentQueue::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

} // namespace Prism
