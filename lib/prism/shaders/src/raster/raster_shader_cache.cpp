// The raster shader cache's compile workers, requests and maps. The disk side is in
// shader_disk_cache.cpp.
#include "prism/shaders/raster_shader_cache.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "prism/directories.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/threads.hpp"
#include "shader_lookup_table.hpp"

namespace Prism {

using namespace keel;

class RasterShaderCache::CompileWorker {
public:
    explicit CompileWorker(RasterShaderCache* cache) : cache(cache) {
        running = true;
        thread = std::thread(&RasterShaderCache::workerLoop, cache, this);
    }
    // Lowers the flag and wakes every worker under the queue lock, so that a worker between its
    // flag test and its wait cannot miss it; the worker finishes its build first.
    ~CompileWorker() {
        {
            std::lock_guard lock(cache->queueMutex);
            running = false;
            cache->workAvailable.notify_all();
        }
        thread.join();
    }

    RasterShaderCache* const cache;
    std::thread thread;
    std::atomic<bool> running{false};
};

uint32_t RasterShaderCache::workerCountFor(uint32_t hardwareThreads) {
    return std::min(std::max(1u, std::max(hardwareThreads, 1u) / 2), 4u);
}

int32_t RasterShaderCache::ubershaderThreadCountFor(uint32_t hardwareThreads) {
    return std::max(1, int32_t(std::max(hardwareThreads, 1u)) - 2);
}

RasterShaderCache::RasterShaderCache(uint32_t workerCount, int32_t ubershaderThreadCount)
    : lookupTable(std::make_unique<ShaderLookupTable>()), workerCount(workerCount),
      ubershaderThreadCount(ubershaderThreadCount) {
    busyCount = int32_t(workerCount);
    for (uint32_t i = 0; i < workerCount; i++) {
        workers.push_back(std::make_unique<CompileWorker>(this));
    }
}

RasterShaderCache::~RasterShaderCache() {
    stopDiskThread();
    for (std::unique_ptr<CompileWorker>& worker : workers) {
        worker.reset();
    }
    std::lock_guard lock(diskMutex);
    lockFile.close();
    fileWriter.close();
}

void RasterShaderCache::workerLoop(CompileWorker* worker) {
    setCurrentThreadName("Prism Shader");
    setCurrentThreadPriority(ThreadPriority::Idle);
    while (worker->running) {
        std::unique_lock lock(queueMutex);
        busyCount--;
        workersIdle.notify_all();
        workAvailable.wait(lock, [&] { return !worker->running || !requestQueue.empty() || !storedQueue.empty(); });
        busyCount++;
        if (!requestQueue.empty()) {
            const ShaderDescription description = requestQueue.front();
            requestQueue.pop_front();
            lock.unlock();
            ShaderBytes output;
            if (build(description, nullptr, &output)) {
                writeToDisk(description, output);
            }
        } else if (!storedQueue.empty()) {
            const ShaderRecord record = std::move(storedQueue.front());
            storedQueue.pop_front();
            lock.unlock();
            build(record.description, &record.bytes, nullptr);
            if (storedBuildsOutstanding.fetch_sub(1) == 1) {
                const double seconds = double(steadyNanoseconds() - setupTime) / 1e9;
                std::fprintf(stderr, "[prism] shader cache: %u shaders ready %.1f s after setup\n",
                             specializedShaderCount(), seconds);
            }
        }
    }
}

// A build that fails leaves the key without a shader (the ubershader keeps drawing it) and still
// requested, so it is not tried again before clearShaders; the worker goes on.
bool RasterShaderCache::build(const ShaderDescription& description, const ShaderBytes* stored, ShaderBytes* output) {
    if (ubershader == nullptr) {
        return false; // requested before the first setup: nothing to build with
    }
    std::unique_ptr<RasterShader> shader;
    try {
        shader = std::make_unique<RasterShader>(device, description, ubershader->pipelineLayout(), shaderFormat,
                                                multisampling, &compiler, &spirvLibrary, stored, output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[prism] shader cache: shader %016llx failed to build: %s\n",
                     static_cast<unsigned long long>(description.hash()), error.what());
        return false;
    }
    if (shader->pipeline == nullptr) {
        return false;
    }
    const uint64_t key = description.hash();
    std::lock_guard lock(shaderMapMutex);
    lookupTable->insert(key, shader.get());
    shaderMap[key] = std::move(shader);
    return true;
}

void RasterShaderCache::submit(const ShaderDescription& description) {
    const uint64_t key = description.hash();
    {
        std::lock_guard lock(requestedMutex);
        bool& flag = requested[key];
        if (flag) {
            return;
        }
        flag = true;
    }
    {
        std::lock_guard lock(queueMutex);
        requestQueue.push_back(description);
    }
    workAvailable.notify_all();
}

RasterShader* RasterShaderCache::getSpecializedShader(const ShaderDescription& description) const {
    return lookupTable->find(description.hash());
}

uint32_t RasterShaderCache::specializedShaderCount() const {
    std::lock_guard lock(shaderMapMutex);
    return uint32_t(shaderMap.size());
}

void RasterShaderCache::setup(RenderDevice* newDevice, RenderShaderFormat format, const FixedPipelineSet& fixedPipelines,
                              const RenderMultisampling& newMultisampling) {
    device = newDevice;
    shaderFormat = format;
    multisampling = newMultisampling;
    ubershader = std::make_unique<Ubershader>(device, format, multisampling, fixedPipelines,
                                              uint32_t(std::max(ubershaderThreadCount, 1)));
    if (format == RenderShaderFormat::SPIRV) {
        spirvLibrary.load();
    }
    startDiskSide();
}

void RasterShaderCache::cancelPendingBuilds() {
    stopDiskThread();
    std::unique_lock lock(queueMutex);
    requestQueue.clear();
    storedQueue.clear();
    // A worker in the middle of a build finishes and publishes it first.
    workersIdle.wait(lock, [this] { return busyCount <= 0; });
}

void RasterShaderCache::waitUntilIdle() {
    if (diskThread != nullptr) {
        diskThread->join();
        diskThread.reset();
    }
    std::unique_lock lock(queueMutex);
    workersIdle.wait(lock, [this] { return requestQueue.empty() && storedQueue.empty() && busyCount <= 0; });
}

void RasterShaderCache::clearShaders() {
    {
        std::lock_guard lock(shaderMapMutex);
        lookupTable->clear();
        shaderMap.clear();
    }
    std::lock_guard lock(requestedMutex);
    requested.clear();
}

} // namespace Prism
