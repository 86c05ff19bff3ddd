#pragma once
// The interpreter's render-to-RAM: during the end of frame, on the graphics thread, the frame's
// framebuffer pairs are drawn in batches at the game's own resolution into targets of the
// interpreter's own, and every framebuffer a batch drew is encoded back into game memory byte for
// byte before the next batch, so a later pair's texture loads read what the earlier pairs drew.
// The targets start from what game memory holds, so whatever a pair does not draw over comes back
// unchanged.
//
// Owned by the renderer's set-up beside the interpreter state (whose framebuffer manager it
// shares) and used only on the graphics thread, with its own render worker.
#include <cstdint>
#include <memory>
#include <vector>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/frames/pair_targets.hpp"
#include "prism/frames/rsp_vertex_passes.hpp"
#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/render/frame_services.hpp"
#include "prism/shaders/buffer_upload_worker.hpp"

namespace Prism {

struct RamPairRendererSetup {
    keel::RenderDevice* device = nullptr;
    RenderWorker* worker = nullptr; // the framebuffer graphics worker
    const FixedPipelineSet* pipelines = nullptr;
    FramebufferManager* framebuffers = nullptr; // the interpreter state's
    const RasterShaderCache* shaderCache = nullptr; // or, without one, the ubershader alone
    const Ubershader* ubershader = nullptr;
    TextureCache* textureCache = nullptr; // what the pairs' tiles sample; none: nothing cached
    bool samplePositionsSupported = false;
};

class RamPairRenderer final : public PairRenderService {
public:
    explicit RamPairRenderer(const RamPairRendererSetup& setup);
    ~RamPairRenderer() override;

    void configure(uint32_t sampleCount) override;
    void prepareFrame(Workload& workload, bool postBlendNoise, bool postBlendNoiseNegative) override;
    void renderPairs(Workload& workload, uint32_t first, uint32_t end, uint8_t* rdram, uint32_t rdramSize) override;

    RenderTargetManager& targets() { return targets_; }
    const keel::RenderMultisampling& multisampling() const { return multisampling_; }
    // Batches drawn since construction (each a submission waited for).
    uint32_t batchCount() const { return batches_; }

private:
    struct WriteBack {
        Framebuffer* framebuffer;
        RenderTarget* target;
        uint32_t format;
        uint32_t rows;
    };

    void queueWriteBack(Framebuffer* framebuffer, RenderTarget* target, uint32_t format);

    RamPairRendererSetup setup_;
    keel::RenderMultisampling multisampling_;
    RenderTargetManager targets_;
    RenderFramebufferStorageCache storages_;
    FramebufferStorage storagePool_;
    FramebufferOperations operations_;
    FramePairTargets pairs_;
    FramebufferPassRecorder recorder_;
    RSPProcessPass vertexPass_;
    BufferUploadWorker uploads_, tileUploads_;
    WorkloadBuffers buffers_;
    std::vector<PairTargets> pairTargets_;
    std::vector<WriteBack> writeBacks_;
    bool postBlendNoise_ = false, postBlendNoiseNegative_ = false;
    bool uploadsPending_ = false;
    uint32_t batches_ = 0;
};

} // namespace Prism
