#pragma once
// The frame renderer's pass recorder: each framebuffer pair of a workload is recorded as one
// fixed-size instruction per draw call (the draw's kind, pipeline, scissor and screen transform in
// output pixels) into one frame-wide array; the pairs are then played back in recording order on
// the frame's command list with as few state changes as the instructions allow. Recording touches
// no command list, so a whole frame is recorded before any of it is played.
//
// One recorder belongs to one thread (the workload thread, or the interpreter's when it renders
// pairs itself). Pair records keep their GPU objects from frame to frame and are reused by
// position: the first pair recorded in a frame takes record 0.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "keel/render_builders.hpp"
#include "keel/render_interface.hpp"
#include "prism/frames/rsp_vertex_passes.hpp"
#include "prism/render/workload.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/textures/texture_cache.hpp"

namespace Prism {

struct FixedPipelineSet;
class FramebufferOperations;
struct RenderFramebufferStorage;
struct RenderTarget;
struct RenderWorker;
class RasterShaderCache;
class Ubershader;

// Output pixels, right and bottom exclusive.
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const PixelRect&) const = default;
};

struct FramebufferInstruction {
    enum Kind : int32_t { Nothing = 0, RspTriangles = 2, RawTriangles = 3, Rectangles = 4, Fill = 5, VertexTest = 6 };
    enum Flag : uint8_t {
        UsesVertexTestIndices = 1, PostBlendNoise = 2, PostBlendNoiseNegative = 4, ViewReconstruction = 8
    };
    int32_t kind = Nothing;
    RenderParams renderParams;                  // kinds 2 to 4
    const keel::RenderPipeline* pipeline = nullptr;
    PixelRect fillRect;                         // kind 5
    float4 fillColor;                           // the fill depth in x without a colour target
    shaders::RSPVertexTestZCB vertexTest{};     // kind 6
    float2 screenScale{1.0f, 1.0f};
    float2 screenOffset;
    PixelRect scissor;
    uint32_t start = 0; // first index (kind 2) or first vertex (kinds 3 and 4)
    uint32_t triangleCount = 0;
    uint8_t flags = 0;
    int32_t ambientOcclusionIndex = -1;
    int32_t reflectionPassIndex = -1;
    int32_t reflectionCarIndex = -1;
    int32_t skyFogIndex = -1;
    int32_t carLightGroupIndex = -1;
    int32_t litParticle = 0;
    float3 particlePosition;
    float2 viewportOrigin;
};

struct FramebufferRecordParams {
    RenderWorker* worker = nullptr; // null: record without GPU objects
    RenderFramebufferStorage* storage = nullptr;
    const Workload* workload = nullptr;
    WorkloadBuffers* buffers = nullptr; // the workload slot's GPU buffers; null without a device
    uint32_t pairIndex = 0;
    uint32_t fbWidth = 0, fbHeight = 0;         // native
    uint32_t outputWidth = 0, outputHeight = 0; // scaled
    const RasterShaderCache* shaderCache = nullptr; // specialised shaders, and the ubershader
    const Ubershader* ubershader = nullptr;          // when there is no cache
    float resolutionScale[4] = {1.0f, 1.0f, 0.0f, 0.0f}; // x includes the widescreen expansion
    float gameAspect = 4.0f / 3.0f;
    float targetAspect = 4.0f / 3.0f;
    float extAspectPercentage = 1.0f; // the horizontal anchor weight
    float horizontalMisalignment = 0.0f;
    bool ubershadersOnly = false;
    bool postBlendNoise = false;
    bool postBlendNoiseNegative = false;
    uint32_t drawLimit = UINT32_MAX;
};

// Rectangle mapping: a quarter-pixel rectangle to output pixels with native width N, scale, stretch
// factor f about an anchor (the screen's centre, or the alignment origin 0 to 1024 blended towards
// the centre by the anchor weight; 0x800 is none) and the misalignment of origin-aligned edges.
PixelRect mapRectangle(const FixedPointRect& rect, uint32_t nativeWidth, float2 scale, float stretch,
                       float anchorWeight, int32_t misalignment, int32_t leftOrigin, int32_t rightOrigin);

class FramebufferPassRecorder {
public:
    // Without a device the recorder records instructions only (no pair GPU objects, no playback).
    FramebufferPassRecorder(keel::RenderDevice* device, const FixedPipelineSet* pipelines);
    ~FramebufferPassRecorder();
    FramebufferPassRecorder(const FramebufferPassRecorder&) = delete;
    FramebufferPassRecorder& operator=(const FramebufferPassRecorder&) = delete;

    // Once a display frame, after its last workload: the frame count the shaders' noise reads.
    void advanceFrameCount() { frameParams_.frameCount++; }
    // The texture cache's table for this frame (indices of render targets sampled in the previous
    // frame stay out of use in this one, which may overlap it on the GPU). Without a cache the
    // frame has no cached textures.
    void snapshotTextures(TextureCache* cache);
    void snapshotTextures(TextureCacheSnapshot snapshot);
    // Starts a frame: instructions, render indices and pair counter emptied; the dummy targets of
    // the frame's multisampling made when there are none.
    void resetFrame(bool ubershadersVisible, float ditherNoiseStrength, const keel::RenderMultisampling& multisampling = {});
    void recordFramebufferPair(const FramebufferRecordParams& params);
    // Fills the GPUTile of each used slot: a framebuffer tile copy gets a texture index of its
    // own, any other texture the cache's index for its hash (0 when the cache has none).
    void resolveTextureSlots(const DrawCallTile* tiles, uint32_t count, GPUTile* gpuTiles,
                             FramebufferOperations& tileCopies, TextureCache* cache, uint64_t frameNumber);
    // A texture index for a render-target texture sampled this frame.
    uint32_t allocateTargetTextureIndex(const keel::RenderTexture* texture);
    // Uploads the frame's render indices and frame parameters, binds the workload's arrays into
    // the common set and brings the texture set up to date; the upload's copies are recorded by
    // recordPreparation.
    void uploadFrameBuffers(RenderWorker& worker, WorkloadBuffers& buffers);
    // On the frame's list, before any pair plays: the dummies into their layouts (once after they
    // are made), the copies of the frame's other upload workers and the recorder's own, the
    // vertex pass when given, and the sampled render targets into the shader-read layout.
    void recordPreparation(RenderWorker& worker, const std::vector<BufferUploadWorker*>& uploadWorkers,
                           RSPProcessPass* processPass, WorkloadBuffers* buffers);
    void recordUploads(RenderWorker& worker) { recordPreparation(worker, {}, nullptr, nullptr); }
    // Before the frame's list is executed: every upload worker of the frame has copied its data.
    void waitForUploads();
    // Before the targets' format or multisampling changes; resetFrame makes them again.
    void releaseDummyTargets();
    // Plays the pair recorded at `pairIndex` (recording order) on the worker's command list.
    void playPair(RenderWorker& worker, uint32_t pairIndex);

    const std::vector<FramebufferInstruction>& instructions() const { return instructions_; }
    const std::vector<RenderIndices>& renderIndices() const { return renderIndices_; }
    uint32_t recordedPairCount() const { return pairCount_; }
    // The instruction lists of a recorded pair, in play order.
    const std::vector<std::vector<uint32_t>>& instructionLists(uint32_t pairIndex) const {
        return pairs_[pairIndex]->lists;
    }
    PixelRect pairViewportSize(uint32_t pairIndex) const { return pairs_[pairIndex]->viewport; }
    uint32_t textureCount() const { return textureCount_; }
    uint32_t textureSetCapacity() const { return textureSetCapacity_; }
    // Textures bound into the texture set by the last uploadFrameBuffers.
    uint32_t lastTextureWrites() const { return textureWrites_; }
    const keel::RenderTexture* colorDummy() const { return colorDummy_.get(); }

private:
    struct PairPasses {
        std::unique_ptr<keel::RenderBuffer> paramsBuffer;
        std::unique_ptr<RasterFramebufferDescriptorSet> sets[2]; // real depth, dummy depth
        RenderTarget* colorTarget = nullptr;
        RenderTarget* depthTarget = nullptr;
        const keel::RenderFramebuffer* framebuffer = nullptr;
        const keel::RenderFramebuffer* framebufferDepthReadOnly = nullptr;
        const keel::RenderPipelineLayout* layout = nullptr;
        const Ubershader* ubershader = nullptr;
        keel::RenderVertexBufferView rspStream[3], rawStream[3];
        keel::RenderIndexBufferView faceIndices, vertexTestIndices;
        const keel::RenderBuffer* screenPositions = nullptr;
        std::vector<std::vector<uint32_t>> lists;
        PixelRect viewport;
    };
    struct PlayState;

    void setupPair(PairPasses& pair, const FramebufferRecordParams& params);
    void updateTextureDescriptors();
    void bindRasterState(keel::RenderCommandList& list, const PairPasses& pair, bool depthReadable);
    void setDepthReadable(keel::RenderCommandList& list, PairPasses& pair, PlayState& state, bool readable);
    void playInstructionList(keel::RenderCommandList& list, PairPasses& pair, const std::vector<uint32_t>& indices,
                             PlayState& state);

    keel::RenderDevice* device_;
    const FixedPipelineSet* pipelines_;
    std::vector<FramebufferInstruction> instructions_;
    std::vector<RenderIndices> renderIndices_;
    std::vector<std::unique_ptr<PairPasses>> pairs_;
    uint32_t pairCount_ = 0;
    FrameParams frameParams_;
    std::unique_ptr<BufferUploadWorker> uploader_;
    BufferPair renderIndicesBuffer_, frameParamsBuffer_;
    std::vector<FrameParams> frameParamsArray_;
    std::unique_ptr<RasterCommonDescriptorSet> commonSet_;
    // The bindless texture set: cache textures at their cache index, sampled render targets at
    // indices of their own. The set it replaced lives until the next replacement (a frame in
    // flight may still read it).
    std::unique_ptr<keel::DescriptorSetBuilder> textureSet_, retiredTextureSet_;
    uint32_t textureSetCapacity_ = 0;
    TextureCacheSnapshot textures_;
    uint32_t textureCount_ = 0;
    std::unordered_set<uint32_t> previousTargetIndices_, targetIndices_;
    std::vector<std::pair<const keel::RenderTexture*, uint32_t>> targetTextures_;
    std::vector<keel::RenderTextureBarrier> targetBarriers_;
    std::vector<uint32_t> writtenVersions_;
    uint32_t writtenCacheVersion_ = 0;
    bool replacementsAtRewrite_ = false;
    uint32_t textureWrites_ = 0;
    std::unique_ptr<keel::RenderTexture> blankTexture_; // unfilled texture slots
    bool blankInLayout_ = false;
    std::vector<BufferUploadWorker*> frameUploadWorkers_;
    std::unique_ptr<RSPVertexTestZDescriptorSet> vertexTestSet_;
    std::unique_ptr<keel::RenderBuffer> vertexTestOutput_;
    uint64_t vertexTestCapacity_ = 0;
    std::unique_ptr<keel::RenderBuffer> emptyBuffer_;
    std::unique_ptr<keel::RenderTexture> colorDummy_, depthDummy_;
    bool colorDummyInLayout_ = false, depthDummyInLayout_ = false;
};

} // namespace Prism
