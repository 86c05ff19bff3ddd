#include "prism/shaders/buffer_upload_worker.hpp"

#include <cstring>

#include "prism/workers/threads.hpp"

namespace Prism {

using namespace keel;

BufferUploadWorker::BufferUploadWorker(RenderDevice* device) : device(device) {
    pending = false;
    running = true;
    thread = std::thread(&BufferUploadWorker::threadLoop, this);
}

BufferUploadWorker::~BufferUploadWorker() { stop(); }

uint64_t BufferUploadWorker::capacityFor(uint64_t bytes) {
    // One and a half times the need in 256-byte steps, so steady growth does not create buffers
    // every frame.
    uint64_t target = bytes * 3 / 2;
    if (target < 257) {
        target = 256;
    }
    return (target + 255) / 256 * 256;
}

void BufferUploadWorker::submit(RenderWorker* worker, const std::vector<BufferUploadRequest>& list) {
    {
        std::lock_guard lock(workerMutex);
        requests = list;
        growBufferPairs(worker->device);
        pending = true;
    }
    workCondition.notify_one();
}

void BufferUploadWorker::growBufferPairs(RenderDevice* targetDevice) {
    for (BufferUploadRequest& request : requests) {
        BufferPair& pair = *request.pair;
        const uint64_t needed = request.end * request.stride;
        if (pair.gpuBuffer != nullptr) {
            if (!request.active()) {
                continue;
            }
            if (pair.capacity >= needed) {
                if (doubleBuffered) {
                    if (pair.secondUploadBuffer == nullptr) {
                        pair.secondUploadBuffer =
                            targetDevice->createBuffer({pair.capacity, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false});
                    }
                    std::swap(pair.uploadBuffer, pair.secondUploadBuffer);
                }
                continue;
            }
        }

        // Grow; a pair with no buffers yet gets them whether or not it has anything to copy.
        if (doubleBuffered) {
            pair.retired.uploadBuffer = std::move(pair.uploadBuffer);
            pair.retired.secondUploadBuffer = std::move(pair.secondUploadBuffer);
            pair.retired.gpuBuffer = std::move(pair.gpuBuffer);
            pair.retired.views = std::move(pair.views);
        }
        pair.secondUploadBuffer.reset();
        pair.views.clear();
        pair.capacity = capacityFor(needed);
        pair.uploadBuffer = targetDevice->createBuffer({pair.capacity, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false});
        pair.gpuBuffer = targetDevice->createBuffer({pair.capacity, RenderHeapType::DEFAULT, request.gpuBufferFlags, false});
        for (RenderFormat format : request.viewFormats) {
            pair.views.push_back(pair.gpuBuffer->createBufferFormattedView(format));
        }
        // New buffers receive the whole array (the caller's request is not changed).
        request.begin = 0;
    }
}

void BufferUploadWorker::threadLoop() {
    setCurrentThreadName("Prism Buffer");
    for (;;) {
        std::unique_lock lock(workerMutex);
        workCondition.wait(lock, [this] { return !running || pending; });
        const bool copying = running;
        if (copying) {
            for (const BufferUploadRequest& request : requests) {
                if (!request.active()) continue;
                const uint64_t offset = request.begin * request.stride;
                const uint64_t size = (request.end - request.begin) * request.stride;
                RenderBuffer* upload = request.pair->uploadBuffer.get();
                auto* mapped = static_cast<uint8_t*>(upload->map());
                if (mapped != nullptr) {
                    std::memcpy(mapped + offset, static_cast<const uint8_t*>(request.source) + offset, size);
                    const RenderRange written{offset, request.end * request.stride};
                    upload->unmap(0, &written);
                }
            }
        }
        // Also when stopping, so that wait never blocks on a stopped worker.
        {
            std::lock_guard idle(idleMutex);
            pending = false;
        }
        idleCondition.notify_all();
        if (!copying) {
            return;
        }
    }
}

void BufferUploadWorker::wait() {
    std::unique_lock lock(idleMutex);
    idleCondition.wait(lock, [this] { return !pending; });
}

void BufferUploadWorker::stop() {
    if (!thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(workerMutex);
        running = false;
        workCondition.notify_all();
    }
    thread.join();
    requests.clear();
    requests.shrink_to_fit();
}

namespace {

// Scratch for the barrier lists, per thread and reused by every call.
thread_local std::vector<RenderBufferBarrier> barrierScratch;

void recordBarriers(const std::vector<BufferUploadRequest>& requests, RenderCommandList& list, uint32_t access,
                    uint32_t stages) {
    barrierScratch.clear();
    for (const BufferUploadRequest& request : requests) {
        if (request.active()) {
            barrierScratch.push_back({request.pair->gpuBuffer.get(), access});
        }
    }
    if (!barrierScratch.empty()) {
        list.barriers(stages, barrierScratch.data(), uint32_t(barrierScratch.size()), nullptr, 0);
    }
}

} // namespace

void BufferUploadWorker::recordBarriersBefore(RenderWorker* worker) {
    recordBarriers(requests, *worker->commandList, RenderBufferAccess::WRITE, RenderBarrierStage::COPY);
}

void BufferUploadWorker::recordCopies(RenderWorker* worker) {
    for (const BufferUploadRequest& request : requests) {
        if (!request.active()) continue;
        const uint64_t offset = request.begin * request.stride;
        worker->commandList->copyBufferRegion(request.pair->gpuBuffer->at(offset), request.pair->uploadBuffer->at(offset),
                                              (request.end - request.begin) * request.stride);
    }
}

void BufferUploadWorker::recordBarriersAfter(RenderWorker* worker) {
    recordBarriers(requests, *worker->commandList, RenderBufferAccess::READ,
                   RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE | RenderBarrierStage::COPY);
}

} // namespace Prism
