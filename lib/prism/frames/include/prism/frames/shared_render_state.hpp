#pragma once
// What the renderer application lends the workload thread: the records it shares with the
// present thread and the window, each group behind the mutex named beside it. The application
// owns one; until it exists, tests and tools build it themselves.
//
// Lock order: the configuration, framebuffer-manager, present and frame mutexes are taken one at
// a time, never while the workload ring's mutex is held.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/render/configuration.hpp"
#include "prism/render/framebuffer_manager.hpp"

namespace Prism {

// The display frames of one game frame as the present thread consumes them. The present thread
// advances `presented` and `shown` and sets both to `frameCount` when it gives the batch up.
struct PresentBatch {
    uint32_t presented = 0;
    uint32_t shown = 0;
    uint32_t ready = 0;      // display frames rendered and ready to present
    uint32_t frameCount = 0; // display frames planned for the game frame
    bool cut = false;        // no further display frame of this batch will come
};

// The presented-frame counter the workload thread waits on before it renders a workload whose
// picture asked to be presented first. The present thread advances it; stop frees every waiter.
class PresentQueue {
public:
    void markPresented(uint64_t presentId);
    // Returns once the presented counter reached the id or the queue stopped.
    void waitForPresentId(uint64_t presentId);
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t presentedId_ = 0;
    bool stopped_ = false;
};

struct SharedRenderState {
    // Guarded by configMutex.
    std::mutex configMutex;
    UserConfiguration userConfig;
    bool configChanged = false;
    bool idleSettingChanged = false;
    bool idleSettingApplied = false;
    bool resetFramebuffersRequested = false;
    uint32_t windowWidth = 0, windowHeight = 0;
    uint32_t displayRefreshRate = 0;
    float resolutionScale[2] = {1.0f, 1.0f}; // written back by the workload thread
    uint32_t targetRate = 0;                 // written back by the workload thread
    bool enhancementFlagA = false, enhancementFlagB = false;
    uint32_t gameRate = 0; // published by the workload thread

    // Guarded by framebufferMutex: the frame renderer's framebuffers and targets, the storage of
    // their pairs, the framebuffers drawn in the last frame and the extra display-frame targets.
    std::mutex framebufferMutex;
    FramebufferManager framebufferManager;
    RenderTargetManager renderTargetManager;
    keel::RenderMultisampling multisampling;
    bool highPrecisionColor = false;
    RenderFramebufferStorageCache framebufferStorage;
    std::vector<uint32_t> drawnFramebuffers;
    std::unordered_set<uint32_t> drawnFramebufferSet;
    std::vector<std::unique_ptr<RenderTarget>> displayFrameTargets;

    // Guarded by presentMutex; presentCondition announces every change.
    std::mutex presentMutex;
    std::condition_variable presentCondition;
    PresentBatch presentBatches[2];
    uint32_t presentBatchIndex = 0;

    // Held while one display frame is drawn.
    std::mutex frameMutex;

    PresentBatch& currentBatch() { return presentBatches[presentBatchIndex & 1]; }
    PresentBatch& previousBatch() { return presentBatches[(presentBatchIndex + 1) & 1]; }
};

} // namespace Prism
