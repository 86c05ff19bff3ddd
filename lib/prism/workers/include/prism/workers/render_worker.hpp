#pragma once
// A command queue, one command list and one fence under a debug name: what a renderer thread
// needs to record, submit and wait for GPU work in one place. Each thread that records keeps its
// own worker, so no list is shared and none needs a lock; a worker is used by one thread at a
// time.
#include <memory>
#include <string>

#include "keel/render_interface.hpp"

namespace Prism {

struct RenderWorker {
    keel::RenderDevice* device;  // not owned
    std::string name;
    std::unique_ptr<keel::RenderCommandQueue> commandQueue;
    std::unique_ptr<keel::RenderCommandList> commandList;
    std::unique_ptr<keel::RenderCommandFence> commandFence;

    // The objects are not checked: a device that returns none leaves the worker unusable.
    RenderWorker(keel::RenderDevice* device, std::string name, keel::RenderCommandListType type);
    // The fence, then the list, then the queue.
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    // Submits the command list alone, signalling the fence.
    void execute();
    // Blocks until the GPU has reached the fence.
    void wait();
};

// Brackets one recording on a worker: begins its list; at the end of the scope ends it,
// executes it and waits. A failure there ends the process (a destructor cannot report it).
class RenderWorkerExecution {
public:
    explicit RenderWorkerExecution(RenderWorker* worker);
    ~RenderWorkerExecution();
    RenderWorkerExecution(const RenderWorkerExecution&) = delete;
    RenderWorkerExecution& operator=(const RenderWorkerExecution&) = delete;

private:
    RenderWorker* worker;
};

} // namespace Prism
