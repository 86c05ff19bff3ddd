// A workload pair of 1,000 rectangle draws recorded into instructions and played onto a command
// list, against a loop that records the same 1,000 draws straight through the render interface
// (bind and draw each). Only the CPU side is timed: the list is recorded and closed, never
// submitted. Target: recording and playing cost at most 3x the straight loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/ubershader.hpp"
#include "prism/workers/render_worker.hpp"
#include "vulkan_fixture.hpp"

namespace Prism {
namespace {

constexpr uint32_t kDraws = 1000, kWidth = 320, kHeight = 240;

struct Scene {
    std::unique_ptr<keel::test::VulkanContext> context;
    std::unique_ptr<FixedPipelineSet> pipelines;
    std::unique_ptr<Ubershader> ubershader;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<RenderTarget> color, depth;
    RenderFramebufferStorageCache storages;
    RenderFramebufferStorage* storage = nullptr;
    Workload workload;
    WorkloadBuffers buffers;
    std::unique_ptr<BufferUploadWorker> upload;
    std::unique_ptr<FramebufferPassRecorder> recorder;

    bool build() {
        context = keel::test::VulkanContext::create(false);
        if (context == nullptr) return false;
        keel::RenderDevice* device = context->device.get();
        pipelines = std::make_unique<FixedPipelineSet>(false, false);
        pipelines->buildCorePipelines(context->renderInterface.get(), device);
        ubershader = std::make_unique<Ubershader>(device, keel::RenderShaderFormat::SPIRV, keel::RenderMultisampling{},
                                                  *pipelines, 2);
        ubershader->waitForPipelines();
        worker = std::make_unique<RenderWorker>(device, "Bench", keel::RenderCommandListType::DIRECT);
        color = std::make_unique<RenderTarget>(0x100000, RenderTargetColor, keel::RenderMultisampling{}, false);
        depth = std::make_unique<RenderTarget>(0x140000, RenderTargetDepth, keel::RenderMultisampling{}, false);
        color->setupColor(worker.get(), kWidth, kHeight);
        depth->setupDepth(worker.get(), kWidth, kHeight);
        storage = &storages.get(device, {}, color.get(), depth.get());

        // One pair of 1,000 small rectangles in rows, each its own draw.
        Workload& w = workload;
        w.fbPairCount = 1;
        FramebufferPair& pair = w.fbPairs[0];
        pair.colorWidth = kWidth;
        pair.scissorRect = {0, 0, int32_t(kWidth) * 4, int32_t(kHeight) * 4};
        Projection& projection = pair.projections[pair.addProjection(0, ProjectionRectangle)];
        DrawData& d = w.drawData;
        for (uint32_t i = 0; i < kDraws; i++) {
            DrawCall draw;
            draw.drawIndex = i;
            const int32_t x = int32_t(i % 40) * 8, y = int32_t(i / 40) * 8;
            draw.rect = {x * 4, y * 4, (x + 6) * 4, (y + 6) * 4};
            draw.scissor = pair.scissorRect;
            draw.triangleCount = 2;
            draw.indexStart = 6 * i;
            projection.addDrawCall(draw);
            d.renderParams.push_back({});
            d.rdpParams.push_back({});
            const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, -1}};
            for (const auto& c : corners) {
                d.rawPositions.insert(d.rawPositions.end(), {c[0], c[1], 0.5f, 1.0f});
                d.rawTexcoords.insert(d.rawTexcoords.end(), {0.0f, 0.0f});
                d.rawColors.insert(d.rawColors.end(), {1.0f, 0.5f, 0.25f, 1.0f});
            }
        }
        pair.drawCallCount = kDraws;
        w.drawCallCount = kDraws;
        w.updateCounts();
        buffers.ensureOutputBuffers(*device, 0);
        upload = std::make_unique<BufferUploadWorker>(device);
        upload->submit(worker.get(), drawDataUploadRequests(w, buffers));
        upload->wait();
        recorder = std::make_unique<FramebufferPassRecorder>(device, pipelines.get());
        return true;
    }

    FramebufferRecordParams params() {
        FramebufferRecordParams p;
        p.worker = worker.get();
        p.storage = storage;
        p.workload = &workload;
        p.buffers = &buffers;
        p.fbWidth = p.outputWidth = kWidth;
        p.fbHeight = p.outputHeight = kHeight;
        p.ubershader = ubershader.get();
        return p;
    }
};

Scene& scene() {
    static Scene instance;
    static const bool built = instance.build();
    (void)built;
    return instance;
}

void BM_RecordAndPlayPair(benchmark::State& state) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const FramebufferRecordParams params = s.params();
    keel::RenderCommandList& list = *s.worker->commandList;
    for (auto _ : state) {
        s.recorder->resetFrame(false, 1.0f);
        s.recorder->recordFramebufferPair(params);
        list.begin();
        s.recorder->playPair(*s.worker, 0);
        list.end();
    }
    state.counters["draws_per_second"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordAndPlayPair)->Unit(benchmark::kMicrosecond);

// The same draws bound and drawn one by one on the same framebuffer, layout and sets.
void BM_RecordAndPlayPairReference(benchmark::State& state) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // One recording gives the reference the recorder's descriptor sets and pipeline.
    s.recorder->resetFrame(false, 1.0f);
    s.recorder->recordFramebufferPair(s.params());
    const keel::RenderPipeline* pipeline = s.recorder->instructions()[0].pipeline;
    keel::RenderCommandList& list = *s.worker->commandList;
    const WorkloadBuffers& b = s.buffers;
    const uint32_t vertices = kDraws * 6;
    const keel::RenderVertexBufferView views[3] = {
        {b.drawBuffers[WorkloadBuffers::RawPositions].gpuBuffer.get(), vertices * 16},
        {b.drawBuffers[WorkloadBuffers::RawTexcoords].gpuBuffer.get(), vertices * 8},
        {b.drawBuffers[WorkloadBuffers::RawColors].gpuBuffer.get(), vertices * 16}};
    const keel::RenderInputSlot slots[3] = {{0, 16}, {1, 8}, {2, 16}};
    const keel::RenderViewport viewport{0, 0, float(kWidth), float(kHeight), 0, 1};
    const keel::RenderRect scissor{0, 0, int32_t(kWidth), int32_t(kHeight)};
    for (auto _ : state) {
        list.begin();
        list.setFramebuffer(s.storage->framebuffer.get());
        list.setGraphicsPipelineLayout(s.ubershader->pipelineLayout());
        list.setViewports(&viewport, 1);
        list.setVertexBuffers(0, views, 3, slots);
        for (uint32_t i = 0; i < kDraws; i++) {
            list.setPipeline(pipeline);
            list.setScissors(&scissor, 1);
            RasterParams constants;
            constants.renderIndex = i;
            list.setGraphicsPushConstants(0, &constants);
            list.drawInstanced(6, 1, 6 * i, 0);
        }
        list.end();
    }
    state.counters["draws_per_second"] = benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordAndPlayPairReference)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Prism

BENCHMARK_MAIN();
