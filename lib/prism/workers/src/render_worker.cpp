#include "prism/workers/render_worker.hpp"

namespace Prism {

RenderWorker::RenderWorker(keel::RenderDevice* device, std::string name, keel::RenderCommandListType type)
    : device(device), name(std::move(name)) {
    commandQueue = device->createCommandQueue(type);
    if (commandQueue != nullptr) {
        commandList = commandQueue->createCommandList();
    }
    commandFence = device->createCommandFence();
}

RenderWorker::~RenderWorker() {
    commandFence.reset();
    commandList.reset();
    commandQueue.reset();
}

void RenderWorker::execute() { commandQueue->executeCommandList(commandList.get(), commandFence.get()); }

void RenderWorker::wait() { commandQueue->waitForCommandFence(commandFence.get()); }

RenderWorkerExecution::RenderWorkerExecution(RenderWorker* worker) : worker(worker) { worker->commandList->begin(); }

// Destructors are noexcept: an exception from the interface here terminates the process.
RenderWorkerExecution::~RenderWorkerExecution() {
    worker->commandList->end();
    worker->execute();
    worker->wait();
}

} // namespace Prism
