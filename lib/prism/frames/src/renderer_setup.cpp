#include "prism/frames/renderer_setup.hpp"

namespace Prism {

std::unique_ptr<RamPairRenderer> setupInterpreterState(State& state, StateSetup services, RamPairRendererSetup gpu) {
    gpu.framebuffers = &state.framebufferManager;
    auto renderer = std::make_unique<RamPairRenderer>(gpu);
    services.pairRenderer = renderer.get();
    state.setup(services);
    return renderer;
}

void reconfigureRendering(State& state, WorkloadQueue& queue, WorkloadThreads& threads, PresentQueue* presentQueue) {
    queue.waitForWorkload(state.lastWorkloadId);
    if (presentQueue != nullptr) {
        presentQueue->waitForPresentId(state.lastPresentId);
    }
    queue.lockUnlock();
    threads.waitForCompletions();
    threads.resetFramebufferResources();
    state.reconfigure();
}

} // namespace Prism
