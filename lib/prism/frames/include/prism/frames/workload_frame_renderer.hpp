#pragma once
// The frame renderer of the workload thread: for each display frame of a workload, the targets of
// every framebuffer pair are found or grown, the frame's arrays and transforms uploaded, every
// pair recorded into instructions, and then, inside the frame's command list, the vertex passes
// run, each pair's targets brought in step with what the game's memory says and its instructions
// played, with the framebuffer records told what the GPU drew.
//
// Used by the workload thread alone (prepareFrame and recordFrame of one display frame back to
// back, the shared render state's framebuffer mutex held during each); releaseTargets is the
// application's, with the workload thread held off.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/frames/pair_targets.hpp"
#include "prism/frames/rsp_vertex_passes.hpp"
#include "prism/frames/workload_threads.hpp"
#include "prism/framebuffers/framebuffer_operations.hpp"

namespace Prism {

class FramebufferStorage;

struct WorkloadRendererSetup {
    keel::RenderDevice* device = nullptr;
    const FixedPipelineSet* pipelines = nullptr;
    SharedRenderState* shared = nullptr;
    const RasterShaderCache* shaderCache = nullptr; // or, without one, the ubershader alone
    const Ubershader* ubershader = nullptr;
    FramebufferStorage* storagePool = nullptr; // decoded game pixels; null: rows count as loaded
    TextureCache* textureCache = nullptr;      // null: draws sample no cached texture
};

class WorkloadFrameRenderer final : public FrameRenderer {
public:
    explicit WorkloadFrameRenderer(const WorkloadRendererSetup& setup);
    ~WorkloadFrameRenderer() override;

    void prepareFrame(RenderWorker& worker, const DisplayFrameParams& params) override;
    FrameTimingGroups recordFrame(RenderWorker& worker, const DisplayFrameParams& params,
                                  keel::RenderQueryPool* queryPool) override;
    void releaseTargets() override;

    // The pair limit and the draw limit of the inspector, cut to what the workload has.
    static uint32_t pairLimit(const Workload& workload);
    static uint32_t drawLimit(const Workload& workload);

    // The GPU buffers of a workload slot (made on first use).
    WorkloadBuffers& buffersFor(const Workload& workload);

private:
    // Rows of the framebuffer not yet in its target come from the game's memory as the pair found
    // it; false when no copy of them was taken (the target keeps what it had there).
    bool loadRows(RenderWorker& worker, const Workload& workload, uint32_t index, Framebuffer& framebuffer,
                  RenderTarget& target, uint32_t format); // format 5: depth

    WorkloadRendererSetup setup_;
    std::unordered_map<const Workload*, std::unique_ptr<WorkloadBuffers>> buffers_;
    BufferUploadWorker uploads_;
    BufferUploadWorker tileUploads_; // the frame's texture slots, once resolved
    // Two of each while frames overlap on the GPU: a display frame records into the one the GPU
    // is not reading.
    std::unique_ptr<FramebufferPassRecorder> recorders_[2];
    uint32_t recorderIndex_ = 0;
    RSPProcessPass vertexPass_;
    FramebufferOperations operations_;
    FramePairTargets pairs_;
    std::vector<PairTargets> pairTargets_;
    bool overrideSet_ = false;
};

} // namespace Prism
