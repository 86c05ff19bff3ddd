#pragma once
// Render targets: each colour or depth image the game draws into (a range of game memory named
// by its address) is drawn on the GPU into a texture at the output scale. Targets are created
// empty on first use, enlarged when a bigger size is needed and never shrunk; every (re)creation
// gives a fresh texture and a new generation, and whatever was built on the old one (keel
// framebuffers of the framebuffer-pair storage) is dropped by the caller.
//
// All GPU work is recorded on the caller's render worker; nothing here submits or waits. A
// target is used by one thread at a time (its manager's owner). Replaced GPU objects go to the
// retirement lists while the workload queue runs pipelined, so the GPU never loses an object it
// may still read.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "keel/render_interface.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

struct FixedPipelineSet;
struct FramebufferStorageEntry;
struct RenderWorker;

enum RenderTargetType : uint32_t { RenderTargetColor = 1, RenderTargetDepth = 2 };

// What identifies a target: the framebuffer's address, width, pixel size and type.
struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t siz = 0;
    uint32_t type = RenderTargetColor;

    // XXH3 of the four words in order; keys with equal hashes share one target.
    uint64_t hash() const;
};

// The viewport at which copyFromChanges draws rows of game pixels: at the smaller of the two
// scales, centred along the other axis.
keel::RenderViewport changesViewport(float scaleX, float scaleY, uint32_t width, uint32_t rowCount,
                                     uint32_t rowStart);
// The box filter's output size and thread groups for a factor (a side below it shrinks to 1).
struct DownsampleShape {
    uint32_t width, height, groupsX, groupsY;
};
DownsampleShape downsampleShape(uint32_t width, uint32_t height, uint32_t factor);

struct RenderTarget {
    std::unique_ptr<keel::RenderTexture> texture;
    std::unique_ptr<keel::RenderTexture> resolvedTexture; // colour targets with 2 samples or more
    std::unique_ptr<keel::RenderTextureView> textureView;
    std::unique_ptr<keel::RenderTextureView> resolvedTextureView;
    std::unique_ptr<keel::RenderTexture> downsampledTexture;
    uint32_t downsampledFactor = 0;
    std::unique_ptr<keel::RenderTexture> dummyTexture; // depth targets' colour attachment
    std::unique_ptr<keel::RenderFramebuffer> framebuffer;
    std::unique_ptr<keel::RenderFramebuffer> resolvedFramebuffer;
    keel::RenderMultisampling multisampling;
    keel::RenderFormat format = keel::RenderFormat::UNDEFINED;
    // Sets in which this target is the source of a pass, made on first use.
    std::unique_ptr<RenderTargetCopyDescriptorSet> targetCopyDescriptorSet;
    std::unique_ptr<TextureCopyDescriptorSet> tileCopyDescriptorSet;
    std::unique_ptr<TextureCopyDescriptorSet> textureCopyDescriptorSet;
    std::unique_ptr<BoxFilterDescriptorSet> boxFilterDescriptorSet;
    std::unique_ptr<FramebufferWriteDescriptorTextureSet> framebufferWriteDescriptorSet;
    uint32_t address = 0;
    uint32_t width = 0, height = 0;
    uint64_t generation = 0;
    uint32_t type = RenderTargetColor;
    // Horizontal and vertical scale from game pixels to target pixels, and two further values
    // copied with them.
    float resolutionScale[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t downsampleMultiplier = 1;
    int32_t misalignmentX = 0;
    int32_t downsampleOffset = 0;
    bool needsResolve = false;
    bool highPrecision = false;

    RenderTarget(uint32_t address, uint32_t type, const keel::RenderMultisampling& multisampling, bool highPrecision);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Creation and growth (contents are lost on recreation).
    bool grow(RenderWorker* worker, uint32_t width, uint32_t height);
    void setupColor(RenderWorker* worker, uint32_t width, uint32_t height);
    void setupDepth(RenderWorker* worker, uint32_t width, uint32_t height);
    void setupDummy(RenderWorker* worker);

    // Passes into this target; each marks it as needing a resolve.
    void clearTarget(RenderWorker* worker);
    void clearDepthTarget(RenderWorker* worker);
    // Draws decoded game pixels of a storage entry (rows [rowStart, rowStart + rowCount)).
    void copyFromChanges(RenderWorker* worker, const FramebufferStorageEntry& storage, uint32_t width,
                         uint32_t rowCount, uint32_t rowStart, const FixedPipelineSet& pipelines);
    // From a target of the same type; takes over its scale and frame set-up values.
    void copyFromTarget(RenderWorker* worker, RenderTarget& source, const FixedPipelineSet& pipelines);
    // Depth into colour or colour into depth, inside a rectangle of target pixels: the colour
    // stands for the RGBA5551 word that the depth's compressed word is, so either target written
    // back to game memory gives the same bytes.
    void convertFromTarget(RenderWorker* worker, RenderTarget& source, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height, const FixedPipelineSet& pipelines);
    void resolveTarget(RenderWorker* worker, const FixedPipelineSet& pipelines);
    void downsampleTarget(RenderWorker* worker, const FixedPipelineSet& pipelines);
    void drawTextureCopy(RenderWorker* worker, TextureCopyDescriptorSet& set, uint32_t x, uint32_t y, uint32_t width,
                         uint32_t height, uint32_t sourceWidth, uint32_t sourceHeight,
                         const FixedPipelineSet& pipelines);
    void markDirty() { needsResolve = true; }

    keel::RenderTexture* getReadTexture() const { return resolvedTexture ? resolvedTexture.get() : texture.get(); }
    keel::RenderTextureView* getReadTextureView() const {
        return resolvedTexture ? resolvedTextureView.get() : textureView.get();
    }
    bool usesResolve() const { return resolvedTexture != nullptr; }
    bool isEmpty() const { return texture == nullptr; }

    // Frees every GPU object now; or hands each to the retirement lists (freed at once when the
    // workload queue runs serially).
    void releaseTextures();
    void releaseDeferred();

private:
    void makeFramebuffer(keel::RenderDevice* device);
    void makeResolvedFramebuffer(keel::RenderDevice* device);
};

// The owner of the targets of one thread.
class RenderTargetManager {
public:
    // The override registered for the key, else the owned target, created empty when missing.
    RenderTarget& get(const RenderTargetKey& key, bool bypassOverrides = false);
    void setOverride(const RenderTargetKey& key, RenderTarget* target) { overrides_[key.hash()] = target; }
    void removeOverride(const RenderTargetKey& key) { overrides_.erase(key.hash()); }
    // Both affect targets created later; callers destroy the existing ones first.
    void setMultisampling(const keel::RenderMultisampling& multisampling) { multisampling_ = multisampling; }
    void setUsesHDR(bool usesHDR) { usesHDR_ = usesHDR; }
    bool usesHDR() const { return usesHDR_; }
    void destroyAll();
    size_t size() const { return targets_.size(); }

private:
    std::unordered_map<uint64_t, std::unique_ptr<RenderTarget>> targets_;
    std::unordered_map<uint64_t, RenderTarget*> overrides_;
    keel::RenderMultisampling multisampling_;
    bool usesHDR_ = false;
};

} // namespace Prism
