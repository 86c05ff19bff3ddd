// Set-up and stop of the workload threads, the submission of one display frame, and the idle and
// completion threads.
#include <cstdio>
#include <cstdlib>

#include "prism/frames/workload_threads.hpp"
#include "prism/render/fixed_point.hpp"
#include "prism/shaders/buffer_upload_worker.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"
#include "prism/workers/retired_objects.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {

WorkloadThreads::WorkloadThreads(WorkloadQueue& queue) : queue_(queue) {}

WorkloadThreads::~WorkloadThreads() { stop(); }

void WorkloadThreads::setup(const WorkloadSetup& setup) {
    setup_ = setup;
    shared_ = setup.shared;
    keel::RenderDevice* device = setup.device;
    const uint32_t queryCount = gpuLogEnabled() ? GpuLogQueryCount : 2;
    queryPool_ = device->createQueryPool(queryCount);
    spareQueryPool_ = device->createQueryPool(queryCount);
    spareCommandList_ = setup.worker->commandQueue->createCommandList();
    idleCommandList_ = setup.worker->commandQueue->createCommandList();
    spareFence_ = device->createCommandFence();
    idleFence_ = device->createCommandFence();

    pipelined_ = std::getenv("VESSIK_Prism_SERIAL") == nullptr;
    RetiredObjects::setPipelined(pipelined_);
    for (BufferUploadWorker* upload : setup.uploadWorkers) {
        if (upload != nullptr) {
            upload->doubleBuffered = pipelined_;
        }
    }
    std::fprintf(stderr, "[prism] pipelined frames %s\n", pipelined_ ? "on" : "off");

    running_ = true;
    queue_.start();
    workloadThread_ = std::thread([this] { renderThreadLoop(); });
    idleThread_ = std::thread([this] { idleLoop(); });
    completionRunning_ = true;
    completionThread_ = std::thread([this] { completionLoop(); });
}

void WorkloadThreads::stop() {
    running_ = false;
    queue_.stop();
    {
        std::lock_guard lock(idleMutex_);
        idleChanged_.notify_all();
    }
    if (shared_ != nullptr) {
        std::lock_guard lock(shared_->presentMutex);
        shared_->presentCondition.notify_all();
    }
    if (workloadThread_.joinable()) {
        workloadThread_.join();
    }
    if (idleThread_.joinable()) {
        idleThread_.join();
    }
    RetiredObjects::setPipelined(false);
    RetiredObjects::rotate();
    RetiredObjects::rotate();
    {
        std::lock_guard lock(completionMutex_);
        completionRunning_ = false;
        completionChanged_.notify_all();
    }
    if (completionThread_.joinable()) {
        completionThread_.join();
    }
}

uint64_t WorkloadThreads::submittedCount() {
    std::lock_guard lock(completionMutex_);
    return submittedCount_;
}

void WorkloadThreads::waitForCompletions() {
    std::unique_lock lock(completionMutex_);
    const uint64_t submitted = submittedCount_;
    completionChanged_.wait(lock, [&] { return completedCount_ >= submitted; });
}

void WorkloadThreads::resetFramebufferResources() {
    {
        std::lock_guard lock(shared_->framebufferMutex);
        shared_->framebufferStorage.clear();
    }
    setup_.renderer->releaseTargets();
}

void WorkloadThreads::renderDisplayFrame(const DisplayFrameParams& params) {
    std::lock_guard frame(shared_->frameMutex);
    renderTimer.start();
    RenderWorker& worker = *setup_.worker;
    // Held until the frame's GPU work is over: the frame samples cached textures.
    if (setup_.textureCache != nullptr) {
        setup_.textureCache->incrementLock();
    }
    setup_.renderer->prepareFrame(worker, params);

    std::unique_lock gpu(gpuMutex_);
    keel::RenderCommandList& list = *worker.commandList;
    keel::RenderQueryPool* queries = queryPool_.get();
    list.begin();
    list.resetQueryPool(queries, 0, queries->getCount());
    list.writeTimestamp(queries, 0);
    const bool logging = gpuLogEnabled();
    FrameTimingGroups groups = setup_.renderer->recordFrame(worker, params, logging ? queries : nullptr);
    list.writeTimestamp(queries, 1);
    if (logging) {
        // Every slot holds a value when the results are read, used by a group or not.
        for (uint32_t s = 2 + 5 * groups.carLights; s < 82; s++) list.writeTimestamp(queries, s);
        for (uint32_t s = 82 + 3 * groups.ambientOcclusion; s < 130; s++) list.writeTimestamp(queries, s);
        for (uint32_t s = 130 + 2 * groups.reflections; s < GpuLogQueryCount; s++) list.writeTimestamp(queries, s);
    }
    list.end();
    worker.execute();

    const CompletionData data{queries, groups};
    if (completionPending_) {
        std::function<void()> callback = std::move(completionCallback_);
        completionCallback_ = nullptr;
        {
            std::lock_guard lock(completionMutex_);
            submittedCount_++;
            completions_.push_back({worker.commandFence.get(), submittedCount_, [this, data, callback] {
                                        logGpuTimes(data);
                                        if (callback) callback();
                                    }});
        }
        completionChanged_.notify_all();
        gpu.unlock();
    } else {
        worker.wait();
        gpu.unlock();
        logGpuTimes(data);
    }
    renderTimer.end();
    renderTimer.log();
    renderTimer.clear();
}

void WorkloadThreads::logGpuTimes(const CompletionData& data) {
    data.queryPool->queryResults();
    const uint64_t* ts = data.queryPool->getResults();
    auto ms = [&](uint32_t from, uint32_t to) { return double(ts[to] - ts[from]) / 1e6; };
    const double workloadMs = ms(0, 1);
    gpuTimer.push(workloadMs);
    if (gpuLogEnabled()) {
        GpuLog& g = gpuLog_;
        g.total += workloadMs;
        g.worst = std::max(g.worst, workloadMs);
        for (uint32_t i = 0; i < data.groups.reflections; i++) g.reflectionMs += ms(130 + 2 * i, 131 + 2 * i);
        g.reflectionCount += data.groups.reflections;
        for (uint32_t i = 0; i < data.groups.carLights; i++) {
            const uint32_t b = 2 + 5 * i;
            g.carLights += ms(b, b + 4);
            g.light += ms(b, b + 1);
            g.glow += ms(b + 1, b + 2);
            g.copy += ms(b + 2, b + 3);
            g.composite += ms(b + 3, b + 4);
        }
        for (uint32_t i = 0; i < data.groups.ambientOcclusion; i++) {
            const uint32_t b = 82 + 3 * i;
            g.occlusion += ms(b, b + 1);
            g.apply += ms(b + 1, b + 2);
        }
        g.carLightWorkloads += data.groups.carLights != 0 ? 1 : 0;
        if (++g.workloads == 120) {
            std::fprintf(stderr,
                         "[gpu] workload %.3f ms (worst %.3f), car lights %.3f ms (light %.3f, glow %.3f, copy %.3f, "
                         "composite %.3f; %u of %u workloads), ambient occlusion %.3f ms (occlusion %.3f, apply "
                         "%.3f), cube maps %.3f ms a redraw (%u redraws)\n",
                         g.total / 120, g.worst, g.carLights / 120, g.light / 120, g.glow / 120, g.copy / 120,
                         g.composite / 120, g.carLightWorkloads, 120u, (g.occlusion + g.apply) / 120,
                         g.occlusion / 120, g.apply / 120,
                         g.reflectionCount == 0 ? 0.0 : g.reflectionMs / g.reflectionCount, g.reflectionCount);
            g = {};
        }
    }
    if (setup_.textureCache != nullptr) {
        setup_.textureCache->decrementLock();
    }
}

void WorkloadThreads::idleLoop() {
    setCurrentThreadName("Prism Idle");
    while (running_) {
        {
            std::unique_lock lock(idleMutex_);
            idleChanged_.wait(lock, [&] { return idleActive_ || !running_; });
        }
        if (!running_) {
            break;
        }
        // Never waits for a frame: the dispatch is only worth sending while the GPU is free.
        if (gpuMutex_.try_lock()) {
            const FixedPipeline& idle = setup_.pipelines->idle;
            idleCommandList_->begin();
            idleCommandList_->setComputePipelineLayout(idle.layout.get());
            idleCommandList_->setPipeline(idle.pipeline.get());
            idleCommandList_->dispatch(1, 1, 1);
            idleCommandList_->end();
            setup_.worker->commandQueue->executeCommandList(idleCommandList_.get(), idleFence_.get());
            setup_.worker->commandQueue->waitForCommandFence(idleFence_.get());
            gpuMutex_.unlock();
        }
        sleepMilliseconds(1);
    }
}

void WorkloadThreads::completionLoop() {
    setCurrentThreadName("Prism Completion");
    std::unique_lock lock(completionMutex_);
    for (;;) {
        completionChanged_.wait(lock, [&] { return !completions_.empty() || !completionRunning_; });
        if (completions_.empty()) {
            return;
        }
        Completion completion = std::move(completions_.front());
        completions_.pop_front();
        lock.unlock();
        setup_.worker->commandQueue->waitForCommandFence(completion.fence);
        completion.callback();
        lock.lock();
        completedCount_ = completion.id;
        completionChanged_.notify_all();
    }
}

} // namespace Prism
