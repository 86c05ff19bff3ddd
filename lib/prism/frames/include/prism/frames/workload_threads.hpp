#pragma once
// The render side of the workload queue: the "Prism Workload" thread takes each published slot,
// plans its display frames (one, or several interpolated ones above the game's rate), has the
// frame renderer record each into the render worker's command list and submits it; "Prism
// Completion" waits for the fences of pipelined frames and runs their callbacks; "Prism Idle"
// keeps the GPU busy with a one-group dispatch while the user's idle-work setting is on.
//
// Pipelined (the default): a frame's CPU recording overlaps the GPU execution of the one before,
// at most one frame in flight; the worker's command list, fence and query pool alternate with a
// spare set, and retired GPU objects live one frame longer. Serial (VESSIK_Prism_SERIAL exists,
// whatever its value): every frame waits for its own fence before the thread goes on.
//
// Threads: start, stop and resetFramebufferResources are the application's (the last with the
// render thread held off by the ring's waitForWorkload and lockUnlock); waitForCompletions is
// also the present thread's. Locks: the GPU mutex serialises recording and submission with the
// idle dispatch (which only try-locks it); the completion mutex guards the completion FIFO and
// its counters; the shared render state's mutexes are taken one at a time, never under the ring's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "keel/render_interface.hpp"
#include "prism/frames/display_frame_planner.hpp"
#include "prism/frames/shared_render_state.hpp"
#include "prism/frames/workload_configuration.hpp"
#include "prism/render/frame_services.hpp"
#include "prism/render/profiling_timer.hpp"
#include "prism/render/workload_queue.hpp"

namespace Prism {

struct FixedPipelineSet;
struct RenderWorker;
class BufferUploadWorker;

// One display frame as the frame renderer draws it.
struct DisplayFrameParams {
    Workload* workload = nullptr;
    const WorkloadConfiguration* configuration = nullptr;
    FrameWeights weights;
    float deltaTime = 1.0f / 30.0f;
    std::optional<RenderTargetKey> displayKey; // the colour target that is shown
    int32_t displayPairIndex = -1;
    RenderTarget* extraTarget = nullptr; // the display frame's own target, or none
    uint32_t extraTargetNumber = 0;      // 1-based among the workload's extra targets
    uint32_t frameIndex = 0;             // k of the game frame's display frames
    bool ubershadersOnly = false;        // draw every description with the ubershader
    bool ubershadersVisible = false;     // mark what the ubershader draws
};

// The timing groups a frame used, for the GPU log.
struct FrameTimingGroups {
    uint32_t carLights = 0;
    uint32_t ambientOcclusion = 0;
    uint32_t reflections = 0;
};

// Draws display frames: the framebuffer pairs' targets, passes and RDRAM synchronisation.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // Work of the frame that needs no GPU list (targets, uploads), before the GPU mutex is taken.
    virtual void prepareFrame(RenderWorker& worker, const DisplayFrameParams& params) = 0;
    // Records the frame into the worker's open command list (the GPU mutex is held).
    virtual FrameTimingGroups recordFrame(RenderWorker& worker, const DisplayFrameParams& params,
                                          keel::RenderQueryPool* queryPool) = 0;
    // Drops the GPU objects built over the render targets (a reconfiguration destroys them).
    virtual void releaseTargets() {}
};

// What the application hands over once the device exists.
struct WorkloadSetup {
    keel::RenderDevice* device = nullptr;
    RenderWorker* worker = nullptr;
    BufferUploadWorker* uploadWorkers[3] = {};
    PresentQueue* presentQueue = nullptr;
    SharedRenderState* shared = nullptr;
    const FixedPipelineSet* pipelines = nullptr;
    TextureCacheService* textureCache = nullptr; // its frame lock is held until a frame's GPU work ends
    FrameRenderer* renderer = nullptr;
};

class WorkloadThreads {
public:
    static constexpr uint32_t GpuLogQueryCount = 146;

    explicit WorkloadThreads(WorkloadQueue& queue);
    // Stops the threads when the owner has not.
    ~WorkloadThreads();
    WorkloadThreads(const WorkloadThreads&) = delete;
    WorkloadThreads& operator=(const WorkloadThreads&) = delete;

    // Creates the spare and idle GPU objects, decides the mode (printing "[prism] pipelined frames
    // on|off") and starts the three threads. A thread that cannot start throws std::system_error.
    void setup(const WorkloadSetup& setup);
    // Stops and joins the render and idle threads, runs every queued completion, then joins the
    // completion thread and releases what retired frames kept.
    void stop();

    // Returns once every completion queued before the call has run.
    void waitForCompletions();
    void resetFramebufferResources();

    bool pipelined() const { return pipelined_; }
    uint64_t submittedCount();
    std::atomic<bool> ubershadersOnly{false};
    std::atomic<bool> ubershadersVisible{false};
    ProfilingTimer renderTimer{120}, gpuTimer{120}, workloadTimer{120};

private:
    struct Completion {
        keel::RenderCommandFence* fence;
        uint64_t id;
        std::function<void()> callback;
    };
    struct GpuLog {
        uint32_t workloads = 0, carLightWorkloads = 0, reflectionCount = 0;
        double total = 0, worst = 0, carLights = 0, light = 0, glow = 0, copy = 0, composite = 0;
        double occlusion = 0, apply = 0, reflectionMs = 0;
    };
    // What a finished frame's log reads.
    struct CompletionData {
        keel::RenderQueryPool* queryPool;
        FrameTimingGroups groups;
    };

    void renderThreadLoop();
    void renderWorkload(int32_t slot);
    void updateConfiguration(const Workload& workload);
    // Submits one display frame: recorded under the GPU mutex, then waited for (serial) or handed
    // to the completion thread with `completionCallback` (pipelined).
    void renderDisplayFrame(const DisplayFrameParams& params);
    void logGpuTimes(const CompletionData& data);
    void idleLoop();
    void completionLoop();

    WorkloadQueue& queue_;
    WorkloadSetup setup_;
    SharedRenderState* shared_ = nullptr;
    DisplayFramePlanner planner_;
    WorkloadConfiguration configuration_;
    uint64_t lastPresentId_ = 0;
    uint32_t renderedLastTime_ = 0; // display frames of the previous workload when display-paced
    bool pipelined_ = false;
    std::atomic<bool> running_{false};

    std::mutex gpuMutex_;
    std::unique_ptr<keel::RenderQueryPool> queryPool_, spareQueryPool_;
    std::unique_ptr<keel::RenderCommandList> spareCommandList_, idleCommandList_;
    std::unique_ptr<keel::RenderCommandFence> spareFence_, idleFence_;

    // Set only while renderDisplayFrame runs for a pipelined frame.
    bool completionPending_ = false;
    std::function<void()> completionCallback_;

    std::mutex completionMutex_;
    std::condition_variable completionChanged_;
    std::deque<Completion> completions_;
    uint64_t submittedCount_ = 0;
    uint64_t completedCount_ = 0;
    bool completionRunning_ = false;

    std::mutex idleMutex_;
    std::condition_variable idleChanged_;
    bool idleActive_ = false;

    GpuLog gpuLog_; // used by one thread at a time: the render loop waits for every completion

    // Joined in stop: the render thread, the idle thread, then the completion thread.
    std::thread workloadThread_, idleThread_, completionThread_;
};

} // namespace Prism
