#pragma once
// The descriptor sets of the fixed pipelines. Each class does two jobs with one constructor:
// without a device it only describes its layout, which the pipeline builds add to their layouts;
// with a device it also creates the set, which the frame's passes fill. Each member holds the
// index of its binding's first descriptor in the set, named after the shader resource it binds.
#include <cstdint>

#include "keel/render_builders.hpp"

namespace Prism {

struct FixedPipelineSet;

struct BicubicDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput, gOutput, gSampler;
    explicit BicubicDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device = nullptr);
};

struct ComposeDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gSampler, unusedTexture, gDiffuse, gDirectLight, gIndirectLight, gReflection, gRefraction, gTransparent;
    explicit ComposeDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device = nullptr);
};

struct TextureFilterDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput, gOutput, gSampler;
    explicit TextureFilterDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device = nullptr);
};

struct HistogramAverageDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t LuminanceHistogram, LuminanceOutput;
    explicit HistogramAverageDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct LuminanceHistogramDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t HDRTexture, LuminanceHistogram;
    explicit LuminanceHistogramDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct RSPModifyDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t srcModifyPos, screenPos;
    explicit RSPModifyDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct RSPProcessDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t srcPos, srcVel, srcTc, srcTcVel, srcCol, srcNorm, srcViewProjIndices, srcWorldIndices, srcFogIndices,
        srcLightIndices, srcLightCounts, srcLookAtIndices;
    uint32_t rspViewportVector, rspFogVector, rspLightVector, rspLookAtVector, viewProjTransforms, worldTransforms;
    uint32_t dstPos, dstTc, dstCol;
    explicit RSPProcessDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct RSPSmoothNormalDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t srcWorldPos, srcCol, srcFaceIndices, dstWorldNorm;
    explicit RSPSmoothNormalDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct CarReflectionDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t srcScreenPos, dstPos, dstCubePos;
    explicit CarReflectionDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct RSPWorldDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t srcPos, srcVel, srcNorm, srcIndices, worldMats, invTWorldMats, prevWorldMats, dstPos, dstNorm, dstVel;
    explicit RSPWorldDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct PostProcessDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t RtParams, gInput, gFlow, gLumaAvg, gSampler;
    explicit PostProcessDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device = nullptr);
};

struct AmbientOcclusionApplyDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gOcclusion, gDepth;
    explicit AmbientOcclusionApplyDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct CarLightCompositeDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gScene, gLight, gGlow, gDepth;
    explicit CarLightCompositeDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct CarReflectionDrawDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gCube, gSampler;
    explicit CarReflectionDrawDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device = nullptr);
};

struct RSPVertexTestZDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t screenPos, srcFaceIndices, dstFaceIndices;
    explicit RSPVertexTestZDescriptorSet(keel::RenderDevice* device = nullptr);
};

// The texture cache's decoding set (used with the textureDecode pipeline).
struct TextureDecodeDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t TMEM, RGBA32;
    explicit TextureDecodeDescriptorSet(keel::RenderDevice* device = nullptr);
};

// Layouts the pipeline builds assemble in place, with no class of their own.
namespace layouts {
void changeCounter(keel::DescriptorSetBuilder& builder);          // 0 read-write structured buffer
void framebufferOutputWords(keel::DescriptorSetBuilder& builder); // 1 read-write formatted buffer
void framebufferInputTexture(keel::DescriptorSetBuilder& builder); // 0 texture
void histogramBuffer(keel::DescriptorSetBuilder& builder);        // 0 read-write byte-address buffer
void luminanceOutput(keel::DescriptorSetBuilder& builder);        // 1 read-write texture
void singleTexture(keel::DescriptorSetBuilder& builder);          // 1 texture
// 0: 8192 textures, the boundless last range (the bindless sets 1 and 2 of the raster layout).
void textureArray(keel::DescriptorSetBuilder& builder);
} // namespace layouts

} // namespace Prism
