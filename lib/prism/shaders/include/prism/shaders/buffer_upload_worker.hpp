#pragma once
// Moves arrays the CPU fills every frame into GPU buffers. Each frame the owner, on one thread:
//   submit (grows the buffers that are too small, then the worker's thread "Prism Buffer" copies
//           the changed ranges into the mapped upload buffers while the owner records);
//   recordBarriersBefore, recordCopies, recordBarriersAfter on a command list that runs before
//           the buffers are used (with several workers: all befores, then all copies, then all
//           afters) - they only read buffer objects, so they may run during the copy;
//   wait (the copy is done), then execute the command list.
// At most one batch per worker is in flight: a submit made before the previous batch is copied
// waits for it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

// The upload and GPU buffers the owner keeps for one array across frames.
struct BufferPair {
    std::unique_ptr<keel::RenderBuffer> uploadBuffer;
    std::unique_ptr<keel::RenderBuffer> gpuBuffer;
    std::vector<std::unique_ptr<keel::RenderBufferFormattedView>> views;  // of the GPU buffer
    uint64_t capacity = 0;                                              // bytes of the current buffers
    // Double buffering: the other upload buffer, and the set a growth replaced, kept alive until
    // the next growth because the GPU may still read it.
    std::unique_ptr<keel::RenderBuffer> secondUploadBuffer;
    struct {
        std::unique_ptr<keel::RenderBuffer> uploadBuffer;
        std::unique_ptr<keel::RenderBuffer> secondUploadBuffer;
        std::unique_ptr<keel::RenderBuffer> gpuBuffer;
        std::vector<std::unique_ptr<keel::RenderBufferFormattedView>> views;
    } retired;
};

struct BufferUploadRequest {
    const void* source = nullptr;  // not owned; null: nothing to upload
    uint64_t begin = 0;            // the changed elements [begin, end); end is also the size needed
    uint64_t end = 0;
    uint64_t stride = 0;           // bytes per element
    uint32_t gpuBufferFlags = 0;   // keel::RenderBufferFlag of the GPU buffer
    std::vector<keel::RenderFormat> viewFormats;  // one formatted view per format
    BufferPair* pair = nullptr;    // not owned

    bool active() const { return source != nullptr && begin < end; }
};

class BufferUploadWorker {
public:
    explicit BufferUploadWorker(keel::RenderDevice* device);
    // Stops the thread if the owner has not.
    ~BufferUploadWorker();
    BufferUploadWorker(const BufferUploadWorker&) = delete;
    BufferUploadWorker& operator=(const BufferUploadWorker&) = delete;

    // Buffers are created on the device of `worker`.
    void submit(RenderWorker* worker, const std::vector<BufferUploadRequest>& requests);
    void recordBarriersBefore(RenderWorker* worker);
    void recordCopies(RenderWorker* worker);
    void recordBarriersAfter(RenderWorker* worker);
    // Returns once the thread has copied the last submitted batch.
    void wait();
    void stop();

    // Raised (after construction) by owners whose frames overlap on the GPU: consecutive submits
    // alternate between two upload buffers, and a growth keeps the replaced set alive.
    bool doubleBuffered = false;

    // The capacity a need of `bytes` grows a pair to.
    static uint64_t capacityFor(uint64_t bytes);

private:
    void growBufferPairs(keel::RenderDevice* device);
    void threadLoop();

    std::thread thread;
    std::atomic<bool> running{false};
    bool pending = false;
    // Guards the request list and `pending` between submit and the thread; the thread holds it
    // while it copies.
    std::mutex workerMutex;
    // Guards `pending` between the thread and wait.
    std::mutex idleMutex;
    std::condition_variable workCondition;
    std::condition_variable idleCondition;
    keel::RenderDevice* device;
    std::vector<BufferUploadRequest> requests;
};

} // namespace Prism
