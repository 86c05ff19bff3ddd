#pragma once
// The ring of four workload slots between the interpreter and the frame renderer. The
// interpreter (the runtime's graphics thread) fills the slot at the write index and publishes it
// with advanceWriteCursor; the "Prism Workload" thread takes published slots in order, renders
// them and finishes them. The slot finished last is never refilled while the next one renders,
// so at most two slots wait or render ahead of it, and it stays intact for a paused repeat and
// as the previous frame.
//
// This is the interpreter's half with the render side's hand-over operations; the render,
// idle and completion threads and what they do with a slot belong to the frame renderer.
// Threads: advanceWriteCursor, repeatPrevious, previousWriteIndex, waitForWorkload and
// lockUnlock are the interpreter's; takeWorkload, finishWorkload, markProcessed and the render
// mutex are the render thread's. Locks: the ring mutex guards the three indices, the processed
// mutex the processed id; neither is held while the other is taken.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "prism/render/workload.hpp"

namespace Prism {

class WorkloadQueue {
public:
    static constexpr int32_t SlotCount = 4;

    // Every slot reset; the write and read indices at 0 and the last finished at 3, so two
    // slots can be published before the writer waits.
    WorkloadQueue();
    ~WorkloadQueue();
    WorkloadQueue(const WorkloadQueue&) = delete;
    WorkloadQueue& operator=(const WorkloadQueue&) = delete;

    Workload& slot(int32_t index) { return workloads_[size_t(index & 3)]; }
    int32_t writeIndex() const;

    // Interpreter side.
    // Publishes the slot at the write index; waits (on a condition, woken by finishWorkload or
    // stop) while the next slot is the one finished last.
    void advanceWriteCursor();
    // Makes the render thread take the slot before the write index again (a paused repeat).
    void repeatPrevious();
    int32_t previousWriteIndex() const;
    // Returns once the workload with this id (or a later one) was processed, or the queue stops.
    void waitForWorkload(uint64_t id);
    // Returns when the render thread is between workloads.
    void lockUnlock();

    // Render side.
    void start();
    // The next published slot, waiting for one; none once the queue stops.
    std::optional<int32_t> takeWorkload();
    // Releases the slot finished before this one for refilling; a paused repeat releases none.
    void finishWorkload(bool pausedRepeat);
    void markProcessed(uint64_t workloadId);
    // Whether a published slot waits to be taken (a later workload is already queued).
    bool workloadQueued() const;
    // Waits until a slot waits to be taken, the queue stops, or the deadline (nanoseconds of the
    // steady clock) passes; true when a slot waits.
    bool waitForQueuedWorkload(uint64_t deadline);
    std::mutex& renderMutex() { return renderMutex_; }
    uint64_t submitTime(int32_t index) const { return submitTimes_[size_t(index & 3)]; }

    // Wakes every waiter and refuses further waits.
    void stop();
    bool running() const { return running_; }
    bool stopped() const { return stopped_; }

private:
    std::array<Workload, SlotCount> workloads_;
    std::array<uint64_t, SlotCount> submitTimes_{};
    int32_t readIndex_ = 0;
    int32_t writeIndex_ = 0;
    int32_t lastFinishedIndex_ = 3;
    mutable std::mutex ringMutex_;
    std::condition_variable workloadAvailable_;
    std::condition_variable slotReleased_;
    uint64_t processedWorkloadId_ = 0;
    std::mutex processedMutex_;
    std::condition_variable workloadProcessed_;
    std::mutex renderMutex_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
};

} // namespace Prism
