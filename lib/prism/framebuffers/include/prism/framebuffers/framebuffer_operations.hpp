#pragma once
// The framebuffer operations of a frame's pairs carried out on the GPU: CPU changes written into
// render targets, tile copies of target rectangles that draws sample in place of a framebuffer's
// bytes, and reinterpretations of tile copies under another pixel size or format (with a palette
// for colour-indexed reads).
//
// Two phases per list: prepareOperations sizes the tile-copy textures at the render scale and
// grows the targets they read; executeOperations records the writes, copies and dispatches with
// batched barriers on the worker's list. One object per rendering thread, with its own scratch
// lists; no locks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/framebuffers/framebuffer_gpu.hpp"
#include "prism/render/framebuffer_operation.hpp"
#include "prism/render/math.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

class FramebufferManager;
class FramebufferStorage;
class RdramSnapshots;
class RenderTargetManager;
struct FixedPipelineSet;
struct RenderTarget;

// Tile copies are 1 to this many target pixels on each side.
inline constexpr uint32_t kMaxTileCopySize = 16384;

// The GPU side of a tile copy.
struct TileCopyTexture {
    uint64_t id = 0;
    std::unique_ptr<keel::RenderTexture> texture;
    uint32_t textureWidth = 0, textureHeight = 0; // multiples of 32
    uint32_t address = 0;
    uint32_t left = 0, top = 0;     // target pixels
    uint32_t width = 0, height = 0; // target pixels, 1 to 16384
    // What draws sampling the copy read: plain copies keep the defaults.
    uint8_t flag = 1;
    int32_t texelOffset[2] = {0, 0};
    int32_t texelMask[2] = {-1, -1};
    uint32_t origin[2] = {0, 0};
    uint32_t slot = 0;
    float ratio = 1.0f; // horizontal texel ratio of a reinterpretation
    // Texels per game pixel across: the render scale of the copy, which its reinterpretations
    // keep.
    float resolutionScale = 1.0f;
    bool colorGrew = false, depthGrew = false;
    bool newTexture = false; // created and not yet discarded on the GPU
    bool invalid = false;    // cannot be made this frame
    std::unique_ptr<keel::RenderFramebuffer> framebuffer; // copies only
};

// Gives the copy a texture of at least its size (a smaller one is replaced, and a new one marked
// newTexture) and, when asked, a keel framebuffer over it.
void allocateTileCopy(RenderWorker* worker, TileCopyTexture& copy, bool highPrecision, bool withFramebuffer);
// The set through which tile copies read the target's readable texture, made on first use.
TextureCopyDescriptorSet& tileCopySourceSet(RenderWorker* worker, RenderTarget& target);
// The target rectangle a copy reads: its own, clipped to the target (left, top, width, height).
void tileCopySourceRectangle(const RenderTarget& target, const TileCopyTexture& copy, float rectangle[4]);
// Draws the source rectangle of a target of the given size over the whole copy; the pipeline,
// the source set and the barriers are the caller's.
void drawTileCopy(keel::RenderCommandList& list, const TileCopyTexture& copy, const float rectangle[4],
                  uint32_t sourceWidth, uint32_t sourceHeight);

// The palette texture the texture cache holds under (palette hash, second key); null when none.
using PaletteTextureLookup = std::function<keel::RenderTexture*(uint64_t paletteHash, uint64_t key)>;

class FramebufferOperations {
public:
    ~FramebufferOperations();

    void prepareOperations(RenderWorker* worker, const std::vector<FramebufferOperation>& operations, float2 scale,
                           FramebufferManager& framebuffers, RenderTargetManager& targets,
                           std::set<RenderTarget*>& resizedTargets);
    void executeOperations(RenderWorker* worker, FramebufferStorage& storagePool, const RdramSnapshots& snapshot,
                           const FixedPipelineSet& pipelines, const PaletteTextureLookup& palettes,
                           const std::vector<FramebufferOperation>& operations, FramebufferManager& framebuffers,
                           RenderTargetManager& targets, uint32_t frameIndex, uint64_t paletteKey);
    void prepareAndExecuteOperations(RenderWorker* worker, FramebufferStorage& storagePool,
                                     const RdramSnapshots& snapshot, const FixedPipelineSet& pipelines,
                                     const PaletteTextureLookup& palettes,
                                     const std::vector<FramebufferOperation>& operations,
                                     FramebufferManager& framebuffers, RenderTargetManager& targets,
                                     uint32_t frameIndex, uint64_t paletteKey, float2 scale,
                                     std::set<RenderTarget*>& resizedTargets);
    void resetReinterpretSets() { reinterpretSetCount_ = 0; }

    TileCopyTexture& tileCopy(uint64_t id);
    TileCopyTexture* findTileCopy(uint64_t id);
    // The GPU half of each framebuffer record, by address (its refills from snapshots).
    FramebufferGpu& framebufferGpu(uint32_t address) { return framebufferGpu_[address]; }

private:
    struct CopyDraw {
        keel::RenderTexture* source;
        uint32_t sourceWidth, sourceHeight;
        TileCopyTexture* destination;
        TextureCopyDescriptorSet* set;
        float rectangle[4]; // left, top, width, height in target pixels
    };
    struct Dispatch {
        TileCopyTexture* source;
        TileCopyTexture* destination;
        FramebufferReinterpretDescriptorSet* set;
        uint32_t constants[14];
    };

    void prepareTileCopy(RenderWorker* worker, const FramebufferOperation& operation, float2 scale,
                         FramebufferManager& framebuffers, RenderTargetManager& targets,
                         std::set<RenderTarget*>& resizedTargets);
    void prepareReinterpretation(RenderWorker* worker, const FramebufferOperation& operation, bool highPrecision);
    void writeChanges(RenderWorker* worker, FramebufferStorage& storagePool, const FramebufferOperation& operation,
                      FramebufferManager& framebuffers, RenderTargetManager& targets,
                      const FixedPipelineSet& pipelines);
    void recordTileCopy(RenderWorker* worker, const FramebufferOperation& operation, FramebufferStorage& storagePool,
                        const RdramSnapshots& snapshot, FramebufferManager& framebuffers,
                        RenderTargetManager& targets, uint32_t frameIndex, const FixedPipelineSet& pipelines);
    void recordReinterpretation(RenderWorker* worker, const FramebufferOperation& operation,
                                const PaletteTextureLookup& palettes, uint64_t paletteKey, uint64_t writeCounter,
                                bool highPrecision);
    void refill(RenderWorker* worker, const Framebuffer& framebuffer, RenderTarget& target, uint32_t format,
                FramebufferStorage& storagePool, const RdramSnapshots& snapshot, uint32_t frameIndex,
                const FixedPipelineSet& pipelines);

    std::map<uint64_t, TileCopyTexture> tileCopies_;
    std::unordered_map<uint32_t, FramebufferGpu> framebufferGpu_;
    std::vector<std::unique_ptr<FramebufferReinterpretDescriptorSet>> reinterpretSets_;
    uint32_t reinterpretSetCount_ = 0;
    std::unique_ptr<keel::RenderTexture> dummyPaletteTexture_;
    bool highPrecision_ = false;
    // Scratch lists of one execution.
    std::vector<CopyDraw> draws_;
    std::set<RenderTarget*> readTargets_;
    std::vector<Dispatch> dispatches_;
    std::vector<keel::RenderTexture*> newTextures_;
    std::vector<keel::RenderTextureBarrier> barriers_;
};

} // namespace Prism
