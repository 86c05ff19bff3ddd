// The samplers and the core fixed pipelines, which do not depend on the sample count.
#include "prism/shaders/fixed_pipelines.hpp"

#include <limits>

#include "pipeline_factory.hpp"
#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

using namespace keel;

namespace {

void createSamplerSet(RenderDevice* device, RenderFilter filter, bool anisotropy, SamplerSet& set) {
    using Mode = RenderTextureAddressMode;
    const struct {
        std::unique_ptr<RenderSampler>* sampler;
        Mode u, v;
    } samplers[] = {
        {&set.wrapWrap, Mode::WRAP, Mode::WRAP},           {&set.wrapMirror, Mode::WRAP, Mode::MIRROR},
        {&set.wrapClamp, Mode::WRAP, Mode::CLAMP},         {&set.mirrorWrap, Mode::MIRROR, Mode::WRAP},
        {&set.mirrorMirror, Mode::MIRROR, Mode::MIRROR},   {&set.mirrorClamp, Mode::MIRROR, Mode::CLAMP},
        {&set.clampWrap, Mode::CLAMP, Mode::WRAP},         {&set.clampMirror, Mode::CLAMP, Mode::MIRROR},
        {&set.clampClamp, Mode::CLAMP, Mode::CLAMP},       {&set.borderBorder, Mode::BORDER, Mode::BORDER},
    };
    for (const auto& entry : samplers) {
        RenderSamplerDesc desc;
        desc.minFilter = filter;
        desc.magFilter = filter;
        desc.mipmapMode = RenderMipmapMode::LINEAR;
        desc.addressU = entry.u;
        desc.addressV = entry.v;
        desc.addressW = Mode::CLAMP;
        desc.mipLODBias = -0.25f;
        desc.maxAnisotropy = 16;
        desc.anisotropyEnabled = anisotropy;
        desc.comparisonFunc = RenderComparisonFunction::NEVER;
        desc.comparisonEnabled = false;
        desc.borderColor = RenderBorderColor::OPAQUE_BLACK;
        desc.minLOD = 0.0f;
        desc.maxLOD = std::numeric_limits<float>::max();
        *entry.sampler = device->createSampler(desc);
    }
}

} // namespace

std::array<const FixedPipeline*, FixedPipelineSet::RecordCount> FixedPipelineSet::records() const {
    return {&ambientOcclusion,      &ambientOcclusionMS,      &ambientOcclusionApply,   &ambientOcclusionApplyMS,
            &bicubicScaling,        &carReflectionVertices,   &carReflectionDraw,       &skyFog,
            &skyFogMS,              &carLightA,               &carLightAMS,             &carLightB,
            &carLightBMS,           &carLightComposite,       &carLightCompositeScene,  &boxFilter,
            &compose,               &rtCompose,               &fbChangesClearCount,     &fbChangesDrawColor,
            &fbChangesDrawDepth,    &fbChangesCompare,        &fbChangesAll,            &fbReinterpret,
            &fbWriteColor,          &fbWriteDepth,            &fbWriteDepthMS,          &textureFilter,
            &histogramAverage,      &histogramClear,          &histogramSet,            &idle,
            &luminanceHistogram,    &postProcess,             &rspModify,               &rspProcess,
            &rspSmoothNormal,       &rspVertexTestZ,          &rspVertexTestZMS,        &rspWorld,
            &renderTargetCopyDepth, &renderTargetCopy,        &renderTargetCopyDepthMS, &renderTargetCopyMS,
            &textureDecode,         &textureCopy,             &msaaResolve,             &videoInterfaceLinear,
            &videoInterfaceNearest, &videoInterfacePixelScaling, &renderTargetCopyFromDepth, &renderTargetCopyFromDepthMS};
}

void FixedPipelineSet::buildCorePipelines(RenderInterface* renderInterface, RenderDevice* device) {
    const PipelineFactory factory(renderInterface, device);
    constexpr uint32_t Compute = RenderShaderStageFlag::COMPUTE;
    constexpr uint32_t Pixel = RenderShaderStageFlag::PIXEL;
    const std::unique_ptr<RenderShader> fullScreenShader = factory.shader(shaders::fullScreenVS);
    createSamplerSet(device, RenderFilter::NEAREST, false, nearestSamplers);
    createSamplerSet(device, RenderFilter::LINEAR, true, linearSamplers);

    factory.compute(bicubicScaling, shaders::bicubicScalingCS, 16, BicubicDescriptorSet(*this));
    factory.compute(boxFilter, shaders::boxFilterCS, 24, BoxFilterDescriptorSet());
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 0, 0, ComposeDescriptorSet(*this));
        factory.createLayout(compose, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::composePS);
        factory.graphics(compose, PipelineFactory::fullScreen(compose, fullScreenShader.get(), pixel.get(),
                                                               RenderFormat::R32G32B32A32_FLOAT, blend::alpha()));
    }
    factory.compute(idle, shaders::idleCS, 0);
    {
        DescriptorSetBuilder counter;
        layouts::changeCounter(counter);
        factory.compute(fbChangesClearCount, shaders::fbChangesClearCountCS, 0, counter);
    }
    {
        // One description, two layouts.
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 36, Compute, FramebufferChangesDescriptorSet(), StorageDescriptorSet());
        factory.createLayout(fbChangesCompare, layout);
        factory.createLayout(fbChangesAll, layout);
        factory.compute(fbChangesCompare, shaders::fbChangesCompareCS);
        factory.compute(fbChangesAll, shaders::fbChangesAllCS);
    }
    factory.compute(fbReinterpret, shaders::fbReinterpretCS, 56, FramebufferReinterpretDescriptorSet());
    {
        DescriptorSetBuilder words;
        layouts::framebufferOutputWords(words);
        DescriptorSetBuilder texture;
        layouts::framebufferInputTexture(texture);
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 44, Compute, words, texture);
        factory.createLayout(fbWriteColor, layout);
        factory.createLayout(fbWriteDepth, layout);
        factory.createLayout(fbWriteDepthMS, layout);
        factory.compute(fbWriteColor, shaders::fbWriteColorCS);
        factory.compute(fbWriteDepth, shaders::fbWriteDepthCS);
        factory.compute(fbWriteDepthMS, shaders::fbWriteDepthMSCS);
    }
    factory.compute(textureFilter, shaders::textureFilterCS, 16, TextureFilterDescriptorSet(*this));
    factory.compute(histogramAverage, shaders::histogramAverageCS, 20, HistogramAverageDescriptorSet());
    {
        DescriptorSetBuilder histogram;
        layouts::histogramBuffer(histogram);
        factory.compute(histogramClear, shaders::histogramClearCS, 0, histogram);
        DescriptorSetBuilder luminance;
        layouts::luminanceOutput(luminance);
        factory.compute(histogramSet, shaders::histogramSetCS, 4, luminance);
    }
    factory.compute(luminanceHistogram, shaders::luminanceHistogramCS, 16, LuminanceHistogramDescriptorSet());
    factory.compute(rspModify, shaders::rspModifyCS, 4, RSPModifyDescriptorSet());
    factory.compute(rspProcess, shaders::rspProcessCS, 16, RSPProcessDescriptorSet());
    factory.compute(rspSmoothNormal, shaders::rspSmoothNormalCS, 8, RSPSmoothNormalDescriptorSet());
    factory.compute(carReflectionVertices, shaders::carReflectionVerticesCS, 112, CarReflectionDescriptorSet());
    factory.compute(rspWorld, shaders::rspWorldCS, 16, RSPWorldDescriptorSet());
    {
        DescriptorSetBuilder texture;
        layouts::singleTexture(texture);
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 16, Pixel, texture);
        factory.createLayout(textureCopy, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::textureCopyPS);
        factory.graphics(textureCopy, PipelineFactory::fullScreen(textureCopy, fullScreenShader.get(), pixel.get(),
                                                                   colorTargetFormat(usesHDR), blend::replace()));
    }
    factory.compute(textureDecode, shaders::textureDecodeCS, 36, TextureDecodeDescriptorSet());

    // The video-interface output, one record per filtering setting, into the swap chain's format.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 20, Pixel, SingleBindingDescriptorSet(nearestSamplers.borderBorder.get()));
        factory.createLayout(videoInterfaceNearest, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::videoInterfacePS);
        factory.graphics(videoInterfaceNearest,
                         PipelineFactory::fullScreen(videoInterfaceNearest, fullScreenShader.get(), pixel.get(),
                                                     RenderFormat::B8G8R8A8_UNORM, blend::replace()));
    }
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 20, Pixel, SingleBindingDescriptorSet(linearSamplers.borderBorder.get()));
        factory.createLayout(videoInterfaceLinear, layout);
        factory.createLayout(videoInterfacePixelScaling, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::videoInterfacePS);
        factory.graphics(videoInterfaceLinear,
                         PipelineFactory::fullScreen(videoInterfaceLinear, fullScreenShader.get(), pixel.get(),
                                                     RenderFormat::B8G8R8A8_UNORM, blend::replace()));
        const std::unique_ptr<RenderShader> scaling = factory.shader(shaders::videoInterfacePixelScalingPS);
        factory.graphics(videoInterfacePixelScaling,
                         PipelineFactory::fullScreen(videoInterfacePixelScaling, fullScreenShader.get(), scaling.get(),
                                                     RenderFormat::B8G8R8A8_UNORM, blend::replace()));
    }
}

} // namespace Prism
