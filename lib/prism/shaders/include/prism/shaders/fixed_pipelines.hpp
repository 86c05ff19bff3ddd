#pragma once
// The renderer's fixed pipelines: every GPU pass other than the game's triangles (scaling and
// filtering, framebuffer read-back and write-back, GPU vertex work, histograms, texture decoding,
// ambient occlusion, car lights and reflections, the video-interface output), built from the
// shaders carried in the program, with their layouts and the two immutable sampler sets.
//
// Contract: the renderer's set-up thread creates the set after the device, then calls
// buildCorePipelines and buildSampleCountPipelines; afterwards the workload, presentation and
// texture threads read it without a lock. buildSampleCountPipelines runs again only after those
// threads have finished all submitted work (a change of the antialiasing sample count). No result
// is tested: an object the render interface fails to create is kept as returned.
#include <array>
#include <memory>

#include "keel/render_interface.hpp"

namespace Prism {

struct FixedPipeline {
    std::unique_ptr<keel::RenderPipeline> pipeline;
    std::unique_ptr<keel::RenderPipelineLayout> layout;
};

// Ten samplers named by the address mode of U then V (wrap: repeat, mirror: mirrored repeat,
// clamp: to edge, border: to an opaque black border).
struct SamplerSet {
    std::unique_ptr<keel::RenderSampler> wrapWrap, wrapMirror, wrapClamp, mirrorWrap, mirrorMirror, mirrorClamp,
        clampWrap, clampMirror, clampClamp, borderBorder;

    // The ten in the order above.
    std::array<const keel::RenderSampler*, 10> all() const {
        return {wrapWrap.get(),   wrapMirror.get(),  wrapClamp.get(),   mirrorWrap.get(), mirrorMirror.get(),
                mirrorClamp.get(), clampWrap.get(),  clampMirror.get(), clampClamp.get(), borderBorder.get()};
    }
};

struct FixedPipelineSet {
    // The samplers come first: the layouts that embed them go before them.
    SamplerSet linearSamplers;
    SamplerSet nearestSamplers;
    // The colour format of the render-target pipelines (colorTargetFormat).
    bool usesHDR = false;
    // Render targets resolve with the render interface (read by the render targets; the
    // msaaResolve record serves them otherwise).
    bool usesHardwareResolve = false;

    FixedPipeline ambientOcclusion;
    FixedPipeline ambientOcclusionMS;
    FixedPipeline ambientOcclusionApply;
    FixedPipeline ambientOcclusionApplyMS;
    FixedPipeline bicubicScaling;
    FixedPipeline carReflectionVertices;
    FixedPipeline carReflectionDraw;
    FixedPipeline skyFog;
    FixedPipeline skyFogMS;
    FixedPipeline carLightA;
    FixedPipeline carLightAMS;
    FixedPipeline carLightB;
    FixedPipeline carLightBMS;
    FixedPipeline carLightComposite;
    FixedPipeline carLightCompositeScene;
    FixedPipeline boxFilter;
    FixedPipeline compose;
    FixedPipeline rtCompose;
    FixedPipeline fbChangesClearCount;
    FixedPipeline fbChangesDrawColor;
    FixedPipeline fbChangesDrawDepth;
    FixedPipeline fbChangesCompare;
    FixedPipeline fbChangesAll;
    FixedPipeline fbReinterpret;
    FixedPipeline fbWriteColor;
    FixedPipeline fbWriteDepth;
    FixedPipeline fbWriteDepthMS;
    FixedPipeline textureFilter;
    FixedPipeline histogramAverage;
    FixedPipeline histogramClear;
    FixedPipeline histogramSet;
    FixedPipeline idle;
    FixedPipeline luminanceHistogram;
    FixedPipeline postProcess;
    FixedPipeline rspModify;
    FixedPipeline rspProcess;
    FixedPipeline rspSmoothNormal;
    FixedPipeline rspVertexTestZ;
    FixedPipeline rspVertexTestZMS;
    FixedPipeline rspWorld;
    FixedPipeline renderTargetCopyDepth;
    FixedPipeline renderTargetCopy;
    FixedPipeline renderTargetCopyDepthMS;
    FixedPipeline renderTargetCopyMS;
    FixedPipeline textureDecode;
    FixedPipeline textureCopy;
    FixedPipeline msaaResolve;
    FixedPipeline videoInterfaceLinear;
    FixedPipeline videoInterfaceNearest;
    FixedPipeline videoInterfacePixelScaling;
    // Depth into colour, the colour standing for the depth's 16-bit word (render_target_copy.hlsl);
    // the multisampled one only for 2, 4 and 8 samples, kept like renderTargetCopyMS.
    FixedPipeline renderTargetCopyFromDepth;
    FixedPipeline renderTargetCopyFromDepthMS;

    FixedPipelineSet(bool usesHDR, bool usesHardwareResolve) : usesHDR(usesHDR), usesHardwareResolve(usesHardwareResolve) {}
    FixedPipelineSet(const FixedPipelineSet&) = delete;
    FixedPipelineSet& operator=(const FixedPipelineSet&) = delete;

    // The two sampler sets and every pipeline that does not depend on the sample count.
    void buildCorePipelines(keel::RenderInterface* renderInterface, keel::RenderDevice* device);
    // The pipelines that draw into the multisampled render targets or need a shader for one sample
    // count, for the render targets' multisampling. With one sample the multisampled-only shaders
    // do not exist: renderTargetCopyMS, renderTargetCopyDepthMS and renderTargetCopyFromDepthMS
    // keep their pipelines and
    // msaaResolve stays as it was.
    void buildSampleCountPipelines(keel::RenderInterface* renderInterface, keel::RenderDevice* device,
                                   const keel::RenderMultisampling& multisampling);

    // Every record, in the order above (for tests and tools that walk them all).
    static constexpr size_t RecordCount = 52;
    std::array<const FixedPipeline*, RecordCount> records() const;
};

} // namespace Prism
