#pragma once
// The render targets of a workload's framebuffer pairs, for whoever draws the pairs: the
// workload thread's frame renderer (at the output scale, for the screen) and the interpreter when
// it renders pairs for game memory (at the game's own scale). Each pair finds or makes its
// framebuffer records and targets, the targets grow to what the pair draws (a pair without depth
// draws with a dummy depth target), are brought in step with what game memory and other writers
// left in them before the pair plays, and the framebuffer records learn what the pair drew.
//
// One object per owner, used on the owner's thread with the owner's managers; no locks.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/math.hpp"

namespace Prism {

struct FixedPipelineSet;
struct RenderWorker;

// What setting up one pair found.
struct PairTargets {
    bool drawn = false;
    Framebuffer* colorFramebuffer = nullptr;
    Framebuffer* depthFramebuffer = nullptr;
    RenderTarget* colorTarget = nullptr;
    RenderTarget* depthTarget = nullptr;
    uint32_t fbWidth = 0, fbHeight = 0;
    uint32_t scaledWidth = 0, scaledHeight = 0, misalignment = 0;
    uint32_t targetWidth = 0, targetHeight = 0;
    float2 scale;
    FramebufferPairDescription description{};
    bool depthRowsLoaded = false;
    bool depthWasColor = false;

};

// How a frame's pairs are scaled, and the display frame's own target when it has one.
struct PairScaling {
    float2 scale{1.0f, 1.0f};
    int32_t downsampleMultiplier = 1;
    uint32_t viHeight = 0; // 0: no picture on the VI
    RenderTarget* extraTarget = nullptr;
    uint32_t extraTargetNumber = 0;
};

class FramePairTargets {
public:
    // Draws rows [firstRow, firstRow + rowCount) of the framebuffer's game pixels into the target
    // (type 1 colour, 2 depth; format 5 for depth); false when it has none to draw.
    using RowLoader = std::function<bool(RenderWorker& worker, Framebuffer& framebuffer, RenderTarget& target,
                                         uint32_t type, uint32_t format, uint32_t pairIndex, uint32_t firstRow,
                                         uint32_t rowCount)>;

    FramePairTargets(FramebufferManager& framebuffers, RenderTargetManager& targets,
                     RenderFramebufferStorageCache& storages)
        : framebuffers_(framebuffers), targets_(targets), storages_(storages) {}

    // Multisampling and colour precision of the dummy depth target made from now on.
    void setFormat(const keel::RenderMultisampling& multisampling, bool highPrecisionColor) {
        multisampling_ = multisampling;
        highPrecisionColor_ = highPrecisionColor;
    }

    // Every pair below `count` set up and grown, its framebuffers' pending changes reset, and the
    // tile copies of its operations sized; then finishGrowing.
    void prepare(RenderWorker& worker, const Workload& workload, uint32_t count, const PairScaling& scaling,
                 FramebufferOperations& operations, std::vector<PairTargets>& pairs);
    // Finds or makes the pair's framebuffer records and targets; false when it drew nothing. The
    // same pair gives the same result until the targets grow.
    bool setup(const Workload& workload, uint32_t index, const PairScaling& scaling, PairTargets& targets);
    // Grows the pair's targets (and the dummy depth of a pair without depth) to its target size;
    // a regrown target's rows are loaded again.
    void grow(RenderWorker& worker, PairTargets& targets);
    // After every pair grew: each depth target is at least its colour target's size, and the
    // storages of every regrown target are dropped. Starts the next round of grow.
    void finishGrowing(RenderWorker& worker);
    std::set<RenderTarget*>& resizedTargets() { return resized_; }

    // The keel framebuffers the pair draws into.
    RenderFramebufferStorage& storage(keel::RenderDevice* device, const PairTargets& targets);
    // The recording of pair `index`: its storage, sizes, scale and misalignment.
    FramebufferRecordParams recordParams(RenderWorker& worker, const Workload& workload, WorkloadBuffers& buffers,
                                         uint32_t index, const PairTargets& targets);
    // Before the pair plays: what another writer or game memory left in the framebuffers comes
    // into the targets; an invalidated framebuffer is cleared first.
    void synchronize(RenderWorker& worker, const FramebufferPair& pair, uint32_t pairIndex, PairTargets& targets,
                     const FixedPipelineSet& pipelines, const RowLoader& loadRows);
    // After the pair played: its targets to the shader-read layout for later readers.
    static void barriersAfter(keel::RenderCommandList& list, const PairTargets& targets);
    // The framebuffer records take the pair's drawn rectangles at the pair's scale.
    void markDrawn(const FramebufferPair& pair, const PairTargets& targets);

    RenderTarget* dummyTarget() const { return dummy_.get(); }
    void releaseDummy() { dummy_.reset(); }

private:
    FramebufferManager& framebuffers_;
    RenderTargetManager& targets_;
    RenderFramebufferStorageCache& storages_;
    keel::RenderMultisampling multisampling_;
    bool highPrecisionColor_ = false;
    std::unique_ptr<RenderTarget> dummy_;
    std::set<RenderTarget*> resized_;
    std::vector<std::pair<RenderTarget*, RenderTarget*>> colorDepthPairs_;
};

} // namespace Prism
