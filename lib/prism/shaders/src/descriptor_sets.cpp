// The fixed pipelines' descriptor sets, the render targets' and presentation's sets they repeat,
// and the layouts built in place. Every range holds one descriptor unless stated.
#include "prism/shaders/descriptor_sets.hpp"

#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

namespace {

// Runs end and, with a device, creates the set.
void finish(keel::DescriptorSetBuilder& builder, keel::RenderDevice* device) {
    builder.end();
    if (device != nullptr) {
        builder.create(device);
    }
}

// One immutable sampler of a fixed sampler set.
uint32_t addFixedSampler(keel::DescriptorSetBuilder& builder, uint32_t binding,
                         const std::unique_ptr<keel::RenderSampler>& sampler) {
    const keel::RenderSampler* pointer = sampler.get();
    return builder.addImmutableSampler(binding, &pointer, 1);
}

} // namespace

BicubicDescriptorSet::BicubicDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    gSampler = addFixedSampler(*this, 3, pipelines.nearestSamplers.clampClamp);
    finish(*this, device);
}

ComposeDescriptorSet::ComposeDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device) {
    begin();
    gSampler = addFixedSampler(*this, 0, pipelines.linearSamplers.clampClamp);
    unusedTexture = addTexture(1);
    gDiffuse = addTexture(2);
    gDirectLight = addTexture(3);
    gIndirectLight = addTexture(4);
    gReflection = addTexture(5);
    gRefraction = addTexture(6);
    gTransparent = addTexture(7);
    finish(*this, device);
}

TextureFilterDescriptorSet::TextureFilterDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    gSampler = addFixedSampler(*this, 3, pipelines.nearestSamplers.clampClamp);
    finish(*this, device);
}

HistogramAverageDescriptorSet::HistogramAverageDescriptorSet(keel::RenderDevice* device) {
    begin();
    LuminanceHistogram = addByteAddressBuffer(1);
    LuminanceOutput = addReadWriteTexture(2);
    finish(*this, device);
}

LuminanceHistogramDescriptorSet::LuminanceHistogramDescriptorSet(keel::RenderDevice* device) {
    begin();
    HDRTexture = addTexture(1);
    LuminanceHistogram = addReadWriteByteAddressBuffer(2);
    finish(*this, device);
}

RSPModifyDescriptorSet::RSPModifyDescriptorSet(keel::RenderDevice* device) {
    begin();
    srcModifyPos = addFormattedBuffer(1);
    screenPos = addReadWriteStructuredBuffer(2);
    finish(*this, device);
}

RSPProcessDescriptorSet::RSPProcessDescriptorSet(keel::RenderDevice* device) {
    begin();
    uint32_t* formatted[] = {&srcPos, &srcVel, &srcTc, &srcTcVel, &srcCol, &srcNorm, &srcViewProjIndices,
                             &srcWorldIndices, &srcFogIndices, &srcLightIndices, &srcLightCounts, &srcLookAtIndices};
    uint32_t binding = 1;
    for (uint32_t* member : formatted) *member = addFormattedBuffer(binding++);
    for (uint32_t* member : {&rspViewportVector, &rspFogVector, &rspLightVector, &rspLookAtVector, &viewProjTransforms,
                             &worldTransforms}) {
        *member = addStructuredBuffer(binding++);
    }
    for (uint32_t* member : {&dstPos, &dstTc, &dstCol}) *member = addReadWriteStructuredBuffer(binding++);
    finish(*this, device);
}

RSPSmoothNormalDescriptorSet::RSPSmoothNormalDescriptorSet(keel::RenderDevice* device) {
    begin();
    srcWorldPos = addStructuredBuffer(1);
    srcCol = addStructuredBuffer(2);
    srcFaceIndices = addStructuredBuffer(3);
    dstWorldNorm = addReadWriteStructuredBuffer(4);
    finish(*this, device);
}

CarReflectionDescriptorSet::CarReflectionDescriptorSet(keel::RenderDevice* device) {
    begin();
    srcScreenPos = addStructuredBuffer(1);
    dstPos = addReadWriteStructuredBuffer(2);
    dstCubePos = addReadWriteStructuredBuffer(3);
    finish(*this, device);
}

RSPWorldDescriptorSet::RSPWorldDescriptorSet(keel::RenderDevice* device) {
    begin();
    uint32_t binding = 1;
    for (uint32_t* member : {&srcPos, &srcVel, &srcNorm, &srcIndices}) *member = addFormattedBuffer(binding++);
    for (uint32_t* member : {&worldMats, &invTWorldMats, &prevWorldMats}) *member = addStructuredBuffer(binding++);
    for (uint32_t* member : {&dstPos, &dstNorm, &dstVel}) *member = addReadWriteStructuredBuffer(binding++);
    finish(*this, device);
}

PostProcessDescriptorSet::PostProcessDescriptorSet(const FixedPipelineSet& pipelines, keel::RenderDevice* device) {
    begin();
    RtParams = addConstantBuffer(0);
    gInput = addTexture(1);
    gFlow = addTexture(2);
    gLumaAvg = addTexture(3);
    gSampler = addFixedSampler(*this, 4, pipelines.linearSamplers.clampClamp);
    finish(*this, device);
}

AmbientOcclusionApplyDescriptorSet::AmbientOcclusionApplyDescriptorSet(keel::RenderDevice* device) {
    begin();
    gOcclusion = addTexture(1);
    gDepth = addTexture(2);
    finish(*this, device);
}

CarLightCompositeDescriptorSet::CarLightCompositeDescriptorSet(keel::RenderDevice* device) {
    begin();
    gScene = addTexture(1);
    gLight = addTexture(2);
    gGlow = addTexture(3);
    gDepth = addTexture(4);
    finish(*this, device);
}

CarReflectionDrawDescriptorSet::CarReflectionDrawDescriptorSet(const FixedPipelineSet& pipelines,
                                                               keel::RenderDevice* device) {
    begin();
    gCube = addTexture(1);
    gSampler = addFixedSampler(*this, 2, pipelines.linearSamplers.clampClamp);
    finish(*this, device);
}

RSPVertexTestZDescriptorSet::RSPVertexTestZDescriptorSet(keel::RenderDevice* device) {
    begin();
    screenPos = addStructuredBuffer(1);
    srcFaceIndices = addStructuredBuffer(2);
    dstFaceIndices = addReadWriteStructuredBuffer(3);
    finish(*this, device);
}

TextureDecodeDescriptorSet::TextureDecodeDescriptorSet(keel::RenderDevice* device) {
    begin();
    TMEM = addTexture(1);
    RGBA32 = addReadWriteTexture(2);
    finish(*this, device);
}

// The render targets' and presentation's sets.
BoxFilterDescriptorSet::BoxFilterDescriptorSet(keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    finish(*this, device);
}

FramebufferChangesDescriptorSet::FramebufferChangesDescriptorSet(keel::RenderDevice* device) {
    begin();
    gNewInput = addFormattedBuffer(1);
    gCurInput = addFormattedBuffer(2);
    gOutputCount = addReadWriteStructuredBuffer(3);
    finish(*this, device);
}

FramebufferReinterpretDescriptorSet::FramebufferReinterpretDescriptorSet(keel::RenderDevice* device) {
    begin();
    gInputColor = addTexture(1);
    gInputTLUT = addTexture(2);
    gOutput = addReadWriteTexture(3);
    finish(*this, device);
}

TextureCopyDescriptorSet::TextureCopyDescriptorSet(keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    finish(*this, device);
}

RenderTargetCopyDescriptorSet::RenderTargetCopyDescriptorSet(keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    finish(*this, device);
}

FramebufferWriteDescriptorTextureSet::FramebufferWriteDescriptorTextureSet(keel::RenderDevice* device) {
    begin();
    gInput = addTexture(0);
    finish(*this, device);
}

StorageSampleDescriptorSet::StorageSampleDescriptorSet(keel::RenderDevice* device) {
    begin();
    gColor = addTexture(1);
    gDepth = addTexture(2);
    gBoolean = addTexture(3);
    finish(*this, device);
}

StorageDescriptorSet::StorageDescriptorSet(keel::RenderDevice* device) {
    begin();
    gOutputChangeColor = addReadWriteTexture(0);
    gOutputChangeDepth = addReadWriteTexture(1);
    gOutputChangeBoolean = addReadWriteTexture(2);
    finish(*this, device);
}

SingleBindingDescriptorSet::SingleBindingDescriptorSet(const keel::RenderSampler* sampler,
                                                       keel::RenderDevice* device) {
    begin();
    gInput = addTexture(1);
    gSampler = addImmutableSampler(2, &sampler);
    finish(*this, device);
}

namespace layouts {

void changeCounter(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addReadWriteStructuredBuffer(0);
    builder.end();
}

void framebufferOutputWords(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addReadWriteFormattedBuffer(1);
    builder.end();
}

void framebufferInputTexture(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addTexture(0);
    builder.end();
}

void histogramBuffer(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addReadWriteByteAddressBuffer(0);
    builder.end();
}

void luminanceOutput(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addReadWriteTexture(1);
    builder.end();
}

void singleTexture(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addTexture(1);
    builder.end();
}

void textureArray(keel::DescriptorSetBuilder& builder) {
    builder.begin();
    builder.addTexture(0, 8192);
    builder.end(true, 0);
}

} // namespace layouts

} // namespace Prism
