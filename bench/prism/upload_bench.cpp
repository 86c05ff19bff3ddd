// One frame's buffer uploads as the frame workload makes them: 29 arrays of about 8 MiB in all,
// every element changed, submitted to an upload worker, its barriers and copies recorded and the
// worker waited for. The reference copies the same bytes with memcpy into 29 host arrays. The
// GPU's own copy is not timed. Target: the uploads cost at most 2x the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "prism/shaders/buffer_upload_worker.hpp"
#include "vulkan_fixture.hpp"

namespace Prism {
namespace {

constexpr uint32_t ArrayCount = 29;

// Sizes from 48 KiB to about half a MiB, summing to about 8 MiB, like a frame's vertex, transform
// and draw arrays.
std::vector<size_t> arrayBytes() {
    std::vector<size_t> sizes;
    for (uint32_t i = 0; i < ArrayCount; i++) sizes.push_back(size_t(48 + (i * 37) % 512) * 1024);
    return sizes;
}

struct Frame {
    std::vector<std::vector<uint8_t>> sources;
    std::vector<std::vector<uint8_t>> destinations;
    size_t totalBytes = 0;

    Frame() {
        for (size_t bytes : arrayBytes()) {
            sources.emplace_back(bytes);
            std::iota(sources.back().begin(), sources.back().end(), uint8_t(bytes));
            destinations.emplace_back(bytes);
            totalBytes += bytes;
        }
    }
};

void BM_BufferUploadFrame(benchmark::State& state) {
    auto context = keel::test::VulkanContext::create(false);
    if (context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Frame frame;
    RenderWorker worker(context->device.get(), "Upload Bench", keel::RenderCommandListType::DIRECT);
    BufferUploadWorker uploads(context->device.get());
    std::vector<BufferPair> pairs(ArrayCount);
    std::vector<BufferUploadRequest> requests(ArrayCount);
    for (uint32_t i = 0; i < ArrayCount; i++) {
        requests[i].source = frame.sources[i].data();
        requests[i].begin = 0;
        requests[i].end = frame.sources[i].size() / 16;
        requests[i].stride = 16;
        requests[i].gpuBufferFlags = keel::RenderBufferFlag::STORAGE;
        requests[i].pair = &pairs[i];
    }
    auto runFrame = [&] {
        uploads.submit(&worker, requests);
        worker.commandList->begin();
        uploads.recordBarriersBefore(&worker);
        uploads.recordCopies(&worker);
        uploads.recordBarriersAfter(&worker);
        worker.commandList->end();
        uploads.wait();
    };
    runFrame();  // the buffers grow once, outside the timing
    for (auto _ : state) {
        runFrame();
    }
    uploads.stop();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.totalBytes));
}

void BM_BufferUploadFrameReference(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        for (uint32_t i = 0; i < ArrayCount; i++) {
            std::memcpy(frame.destinations[i].data(), frame.sources[i].data(), frame.sources[i].size());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.totalBytes));
}

BENCHMARK(BM_BufferUploadFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BufferUploadFrameReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace Prism

BENCHMARK_MAIN();
