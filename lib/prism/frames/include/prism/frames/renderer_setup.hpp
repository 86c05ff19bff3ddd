#pragma once
// The renderer's set-up and reconfiguration across its two sides: the interpreter state on the
// graphics thread, with its render-to-RAM pair renderer, and the workload thread's frame renderer.
// Both run on the graphics thread, which owns the state.
#include <memory>

#include "prism/frames/ram_pair_renderer.hpp"
#include "prism/frames/workload_threads.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

// Makes the state's render-to-RAM pair renderer over the state's framebuffer manager and sets the
// state up with it and the given services; the caller keeps the renderer beside the state.
std::unique_ptr<RamPairRenderer> setupInterpreterState(State& state, StateSetup services,
                                                       RamPairRendererSetup gpu);

// After the graphics settings changed: once the state's last workload was drawn and its last
// present shown, with the workload thread between workloads and no frame left on the GPU, the
// workload thread drops what it built over its targets and the state makes its own again at the
// configured sample count.
void reconfigureRendering(State& state, WorkloadQueue& queue, WorkloadThreads& threads, PresentQueue* presentQueue);

} // namespace Prism
