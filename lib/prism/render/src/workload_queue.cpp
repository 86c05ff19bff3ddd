#include "prism/render/workload_queue.hpp"

#include "prism/render/fixed_point.hpp"

#include <chrono>

namespace Prism {

WorkloadQueue::WorkloadQueue() {
    for (Workload& w : workloads_) {
        w.reset();
    }
}

WorkloadQueue::~WorkloadQueue() { stop(); }

int32_t WorkloadQueue::writeIndex() const {
    std::lock_guard lock(ringMutex_);
    return writeIndex_;
}

void WorkloadQueue::advanceWriteCursor() {
    std::unique_lock lock(ringMutex_);
    submitTimes_[size_t(writeIndex_)] = Timer::current();
    // The Part's writer spins taking the lock at each test; a condition that finishWorkload
    // signals blocks instead.
    slotReleased_.wait(lock, [this] { return ((writeIndex_ + 1) & 3) != lastFinishedIndex_ || stopped_; });
    writeIndex_ = (writeIndex_ + 1) & 3;
    workloadAvailable_.notify_all();
}

void WorkloadQueue::repeatPrevious() {
    std::lock_guard lock(ringMutex_);
    readIndex_ = (writeIndex_ + 3) & 3;
    workloadAvailable_.notify_all();
}

int32_t WorkloadQueue::previousWriteIndex() const {
    std::lock_guard lock(ringMutex_);
    return (writeIndex_ + 3) & 3;
}

void WorkloadQueue::waitForWorkload(uint64_t id) {
    std::unique_lock lock(processedMutex_);
    workloadProcessed_.wait(lock, [&] { return processedWorkloadId_ >= id || !running_; });
}

void WorkloadQueue::lockUnlock() { std::lock_guard lock(renderMutex_); }

void WorkloadQueue::start() {
    stopped_ = false;
    running_ = true;
}

std::optional<int32_t> WorkloadQueue::takeWorkload() {
    std::unique_lock lock(ringMutex_);
    workloadAvailable_.wait(lock, [this] { return readIndex_ != writeIndex_ || stopped_; });
    if (readIndex_ == writeIndex_) {
        return std::nullopt;
    }
    int32_t taken = readIndex_;
    readIndex_ = (readIndex_ + 1) & 3;
    return taken;
}

void WorkloadQueue::finishWorkload(bool pausedRepeat) {
    if (pausedRepeat) {
        return;
    }
    std::lock_guard lock(ringMutex_);
    lastFinishedIndex_ = (lastFinishedIndex_ + 1) & 3;
    slotReleased_.notify_all();
}

bool WorkloadQueue::workloadQueued() const {
    std::lock_guard lock(ringMutex_);
    return readIndex_ != writeIndex_;
}

bool WorkloadQueue::waitForQueuedWorkload(uint64_t deadline) {
    std::unique_lock lock(ringMutex_);
    const uint64_t now = Timer::current();
    if (deadline > now) {
        workloadAvailable_.wait_for(lock, std::chrono::nanoseconds(deadline - now),
                                    [this] { return readIndex_ != writeIndex_ || stopped_; });
    }
    return readIndex_ != writeIndex_;
}

void WorkloadQueue::markProcessed(uint64_t workloadId) {
    std::lock_guard lock(processedMutex_);
    processedWorkloadId_ = workloadId;
    workloadProcessed_.notify_all();
}

void WorkloadQueue::stop() {
    running_ = false;
    {
        std::lock_guard lock(ringMutex_);
        stopped_ = true;
        workloadAvailable_.notify_all();
        slotReleased_.notify_all();
    }
    std::lock_guard lock(processedMutex_);
    workloadProcessed_.notify_all();
}

} // namespace Prism
