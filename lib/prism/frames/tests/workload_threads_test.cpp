#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "prism/frames/renderer_setup.hpp"
#include "prism/frames/workload_threads.hpp"
#include "prism/workers/retired_objects.hpp"
#include "support/frames_gpu_test.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

// Draws a display frame as one word: a copy of (workload id x 16 + frame index) from a buffer
// made for the frame into that workload's word of a read-back buffer. The source buffer is
// retired after recording with a probe that notes whether the frame's GPU work was over when the
// retirement lists let it go. As the texture cache, it counts the frames whose GPU work is over
// (the frame lock is released then) and can hold that release back at a gate.
class CopyRenderer final : public FrameRenderer, public TextureCacheService {
public:
    struct Call {
        uint64_t workloadId;
        uint32_t frameIndex;
        FrameWeights weights;
        uint32_t extraTargetNumber;
        bool extraTarget;
    };

    explicit CopyRenderer(keel::RenderDevice& device) : device_(device) {
        readback = device.createBuffer({WordCount * 4, keel::RenderHeapType::READBACK, keel::RenderBufferFlag::NONE, false});
    }

    void prepareFrame(RenderWorker&, const DisplayFrameParams& params) override {
        const uint32_t value = uint32_t(params.workload->workloadId * 16 + params.frameIndex);
        source_ = device_.createBuffer({4, keel::RenderHeapType::UPLOAD, keel::RenderBufferFlag::NONE, false});
        std::memcpy(source_->map(), &value, 4);
        source_->unmap();
    }

    FrameTimingGroups recordFrame(RenderWorker& worker, const DisplayFrameParams& params,
                                  keel::RenderQueryPool*) override {
        const uint64_t word = params.workload->workloadId % WordCount;
        worker.commandList->copyBufferRegion(readback->at(word * 4), source_->at(0), 4);
        RetiredObjects::retire(std::shared_ptr<keel::RenderBuffer>(std::move(source_)));
        std::lock_guard lock(mutex);
        const uint64_t frame = calls.size();
        RetiredObjects::retire(std::shared_ptr<int>(new int(0), [this, frame](int* probe) {
            delete probe;
            std::lock_guard lock(mutex);
            if (framesDone <= frame) {
                earlyReleases++;
            }
        }));
        calls.push_back({params.workload->workloadId, params.frameIndex, params.weights, params.extraTargetNumber,
                         params.extraTarget != nullptr});
        changed.notify_all();
        return {};
    }

    void releaseTargets() override {
        std::lock_guard lock(mutex);
        releasedAfter.push_back(calls.size());
    }

    void incrementLock() override {}
    void decrementLock() override {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return gateOpen; });
        framesDone++;
    }
    bool hasTexture(uint64_t) override { return false; }
    void queueTextureUpload(uint64_t, uint64_t, const uint8_t*, int32_t, uint32_t, uint32_t, uint32_t,
                            const TileDescriptor&, bool) override {}
    void waitForUploadQueue() override {}
    bool evictTextures(uint64_t, std::vector<uint64_t>&) override { return false; }

    void setGate(bool open) {
        std::lock_guard lock(mutex);
        gateOpen = open;
        changed.notify_all();
    }
    void waitForCalls(size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return calls.size() >= count; });
    }
    uint32_t word(uint64_t index) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(readback->map()) + index * 4, 4);
        readback->unmap();
        return value;
    }

    static constexpr uint64_t WordCount = 16;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    std::vector<size_t> releasedAfter; // the frames drawn when each release came
    uint64_t framesDone = 0;
    uint32_t earlyReleases = 0;
    bool gateOpen = true;
    std::unique_ptr<keel::RenderBuffer> readback;

private:
    keel::RenderDevice& device_;
    std::unique_ptr<keel::RenderBuffer> source_;
};

class WorkloadThreadsTest : public test::FramesGpuTest {
protected:
    void SetUp() override {
        FramesGpuTest::SetUp();
        if (context == nullptr) return;
        renderer = std::make_unique<CopyRenderer>(device());
    }
    void TearDown() override {
        if (threads != nullptr) {
            present->stop();
            threads->stop();
        }
        threads.reset();
        VulkanTest::TearDown();
    }

    // Starts the threads with VESSIK_Prism_SERIAL set or not (and restored after set-up).
    std::string start(bool serial) {
        const char* before = std::getenv("VESSIK_Prism_SERIAL");
        std::string saved = before != nullptr ? before : "";
        if (serial) {
            setenv("VESSIK_Prism_SERIAL", "", 1);
        } else {
            unsetenv("VESSIK_Prism_SERIAL");
        }
        threads = std::make_unique<WorkloadThreads>(queue);
        WorkloadSetup s;
        s.device = &device();
        s.worker = worker.get();
        s.presentQueue = present.get();
        s.shared = &shared;
        s.pipelines = pipelines.get();
        s.renderer = renderer.get();
        s.textureCache = renderer.get();
        ::testing::internal::CaptureStderr();
        threads->setup(s);
        std::string printed = ::testing::internal::GetCapturedStderr();
        if (before != nullptr) {
            setenv("VESSIK_Prism_SERIAL", saved.c_str(), 1);
        } else {
            unsetenv("VESSIK_Prism_SERIAL");
        }
        return printed;
    }

    // The interpreter's side: fills the slot at the write index and publishes it.
    void publish(uint64_t id, uint32_t gameRate, bool withShownPair = false) {
        Workload& w = queue.slot(queue.writeIndex());
        w.reset();
        w.workloadId = id;
        w.gameRate = gameRate;
        w.viInfo[0] = 320;
        w.viInfo[1] = 240;
        if (withShownPair) {
            w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
            w.fbPairs[0].drawColorRect = FixedPointRect(0, 0, 320 * 4, 240 * 4);
        }
        queue.advanceWriteCursor();
    }
    void finish(uint64_t id) {
        queue.waitForWorkload(id);
        queue.lockUnlock();
    }

    std::unique_ptr<CopyRenderer> renderer;
    WorkloadQueue queue;
    std::unique_ptr<PresentQueue> present = std::make_unique<PresentQueue>();
    SharedRenderState shared;
    std::unique_ptr<WorkloadThreads> threads;
};

// Both modes draw every workload once, in order, with the full current weight, and release the
// GPU objects a frame retired only once its GPU work is over. Only the pipelined mode hands
// frames to the completion thread.
TEST_F(WorkloadThreadsTest, SerialAndPipelinedDrawEveryWorkloadInOrder) {
    for (bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "pipelined");
        EXPECT_EQ(start(serial), serial ? "[prism] pipelined frames off\n" : "[prism] pipelined frames on\n");
        EXPECT_EQ(RetiredObjects::pipelined(), !serial);
        {
            std::lock_guard lock(shared.configMutex);
            shared.idleSettingChanged = true;
            shared.userConfig.idleWorkActive = true;
        }
        const uint64_t count = 10;
        for (uint64_t id = 1; id <= count; id++) {
            publish(id, 20);
        }
        finish(count);
        threads->waitForCompletions();
        EXPECT_EQ(threads->submittedCount(), serial ? 0u : count);
        {
            std::lock_guard lock(renderer->mutex);
            ASSERT_EQ(renderer->calls.size(), count);
            for (uint64_t i = 0; i < count; i++) {
                EXPECT_EQ(renderer->calls[i].workloadId, i + 1);
                EXPECT_FLOAT_EQ(renderer->calls[i].weights.current, 1.0f);
                EXPECT_FALSE(renderer->calls[i].extraTarget);
            }
            renderer->calls.clear();
            EXPECT_EQ(renderer->earlyReleases, 0u);
        }
        for (uint64_t id = 1; id <= count; id++) {
            EXPECT_EQ(renderer->word(id % CopyRenderer::WordCount), id * 16);
        }
        {
            std::lock_guard lock(shared.configMutex);
            EXPECT_TRUE(shared.idleSettingApplied);
            EXPECT_EQ(shared.gameRate, 20u);
        }
        present->stop();
        threads->stop();
        threads.reset();
        EXPECT_FALSE(RetiredObjects::pipelined());
        queue.start(); // a second run on the same ring
        present = std::make_unique<PresentQueue>();
    }
}

// Interpolation: a game frame at 1 shown at 3 becomes three display frames, the later two drawn
// into extra targets numbered from 1, each reported ready to the present thread; a pipelined
// frame is recorded while the one before runs on the GPU.
TEST_F(WorkloadThreadsTest, InterpolatedFramesUseExtraTargetsAndFillTheBatch) {
    {
        std::lock_guard lock(shared.configMutex);
        shared.userConfig.refreshRate = UserConfiguration::RefreshRate::Manual;
        shared.userConfig.refreshRateTarget = 3;
    }
    shared.framebufferManager.getOrCreate(0x100000, 2, 320, 240).presented = true;
    start(false);
    // The first frame's GPU work counts as over only once the gate opens, so the second frame is
    // recorded while the first is in flight: what the first retired must still be alive.
    renderer->setGate(false);
    publish(1, 1, true);
    renderer->waitForCalls(2);
    {
        std::lock_guard lock(renderer->mutex);
        EXPECT_EQ(renderer->earlyReleases, 0u);
    }
    renderer->setGate(true);
    finish(1);
    threads->waitForCompletions();
    {
        std::lock_guard lock(renderer->mutex);
        ASSERT_EQ(renderer->calls.size(), 3u);
        const float current[] = {1 / 3.0f, 2 / 3.0f, 1.0f};
        for (uint32_t k = 0; k < 3; k++) {
            const CopyRenderer::Call& call = renderer->calls[k];
            EXPECT_EQ(call.frameIndex, k);
            EXPECT_NEAR(call.weights.current, current[k], 1e-6);
            EXPECT_EQ(call.extraTarget, k > 0);
            EXPECT_EQ(call.extraTargetNumber, k);
        }
    }
    EXPECT_EQ(threads->submittedCount(), 3u);
    std::lock_guard lock(shared.presentMutex);
    const PresentBatch& batch = shared.currentBatch();
    EXPECT_EQ(batch.frameCount, 3u);
    EXPECT_EQ(batch.ready, 2u);
    EXPECT_TRUE(batch.cut);
    EXPECT_EQ(shared.displayFrameTargets.size(), 2u);
    ASSERT_EQ(shared.drawnFramebuffers.size(), 1u);
    EXPECT_EQ(shared.drawnFramebuffers[0], 0x100000u);
}

// A paused repeat draws the slot before the write index again, once, with the inspector's weight.
TEST_F(WorkloadThreadsTest, PausedRepeatDrawsTheLastSlotWithTheInspectorWeight) {
    start(true);
    publish(1, 20);
    finish(1);
    Workload& last = queue.slot(queue.previousWriteIndex());
    last.pausedRepeat = true;
    last.debuggerRenderer.pausedWeight = 0.25f;
    last.workloadId = 2;
    queue.repeatPrevious();
    finish(2);
    publish(3, 20);
    finish(3);
    std::lock_guard lock(renderer->mutex);
    ASSERT_EQ(renderer->calls.size(), 3u);
    EXPECT_FLOAT_EQ(renderer->calls[1].weights.current, 0.25f);
    EXPECT_FLOAT_EQ(renderer->calls[1].weights.previous, 0.75f);
    EXPECT_EQ(renderer->calls[2].workloadId, 3u);
}

// The pair renderer's side of a reconfiguration: the sample counts it was configured with.
struct SampleCountRecorder : PairRenderService {
    std::vector<uint32_t> sampleCounts;
    void configure(uint32_t sampleCount) override { sampleCounts.push_back(sampleCount); }
    void prepareFrame(Workload&, bool, bool) override {}
    void renderPairs(Workload&, uint32_t, uint32_t, uint8_t*, uint32_t) override {}
};

// A reconfiguration waits until the state's last workload was drawn, then has the workload thread
// drop what it built over its targets and the state configure its pair renderer again.
TEST_F(WorkloadThreadsTest, ReconfigureDrainsTheQueueThenRebuildsBothSides) {
    start(true);
    testing::Harness h;
    SampleCountRecorder pairs;
    h.state.setup({&device(), nullptr, nullptr, nullptr, &pairs, false});
    renderer->setGate(false); // the frame's GPU work is not over until the gate opens
    publish(1, 20);
    h.state.lastWorkloadId = 1;
    h.state.userConfiguration.antialiasing = UserConfiguration::Antialiasing::MSAA4X;
    std::thread opener([&] {
        renderer->waitForCalls(1);
        renderer->setGate(true);
    });
    reconfigureRendering(h.state, queue, *threads, present.get());
    opener.join();
    EXPECT_EQ(renderer->releasedAfter, std::vector<size_t>{1});
    EXPECT_EQ(renderer->framesDone, 1u);
    EXPECT_EQ(pairs.sampleCounts, (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(h.state.sampleCountExponent, 2u);
}

} // namespace
} // namespace Prism
