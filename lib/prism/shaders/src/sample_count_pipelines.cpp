// The fixed pipelines that draw into the multisampled render targets or need a shader for one
// sample count, rebuilt whenever the antialiasing configuration changes.

#include "pipeline_factory.hpp"
#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

using namespace keel;

namespace {

// The four shaders that exist once per sample count of 2, 4 and 8.
struct MultisampledShaders {
    const shaders::EmbeddedShader* textureCopy = nullptr;      // msaaResolve (TextureCopyCB)
    const shaders::EmbeddedShader* colorCopy = nullptr;        // renderTargetCopyMS
    const shaders::EmbeddedShader* colorDepthCopy = nullptr;   // renderTargetCopyDepthMS (RenderTargetCopyCB)
    const shaders::EmbeddedShader* fromDepthCopy = nullptr;    // renderTargetCopyFromDepthMS
};

// None for any other count (one sample) or a format without per-count shaders.
MultisampledShaders multisampledShadersFor(uint32_t sampleCount, RenderShaderFormat format) {
    if (format != RenderShaderFormat::SPIRV && format != RenderShaderFormat::DXIL) {
        return {};
    }
    switch (sampleCount) {
    case 2:
        return {&shaders::textureCopyMS2PS, &shaders::renderTargetCopyMS2PS, &shaders::renderTargetCopyDepthMS2PS,
                &shaders::renderTargetCopyFromDepthMS2PS};
    case 4:
        return {&shaders::textureCopyMS4PS, &shaders::renderTargetCopyMS4PS, &shaders::renderTargetCopyDepthMS4PS,
                &shaders::renderTargetCopyFromDepthMS4PS};
    case 8:
        return {&shaders::textureCopyMS8PS, &shaders::renderTargetCopyMS8PS, &shaders::renderTargetCopyDepthMS8PS,
                &shaders::renderTargetCopyFromDepthMS8PS};
    default: return {};
    }
}

// The vertex input of carReflectionDraw: three per-vertex float4 streams. Built once per process
// (function statics start once even when first reached from two threads) and kept.
struct ReflectionVertexInput {
    RenderInputSlot slots[3];
    RenderInputElement elements[3];
};
const ReflectionVertexInput& reflectionVertexInput() {
    static const ReflectionVertexInput input = [] {
        ReflectionVertexInput built;
        for (uint32_t slot = 0; slot < 3; slot++) {
            built.slots[slot] = {slot, 16, RenderInputSlotClassification::PER_VERTEX};
        }
        built.elements[0] = {"POSITION", 0, 0, RenderFormat::R32G32B32A32_FLOAT, 0, 0};
        built.elements[1] = {"TEXCOORD", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 1, 0};
        built.elements[2] = {"TEXCOORD", 1, 2, RenderFormat::R32G32B32A32_FLOAT, 2, 0};
        return built;
    }();
    return input;
}

void writeDepth(RenderGraphicsPipelineDesc& desc, RenderComparisonFunction function, bool write) {
    desc.depthEnabled = true;
    desc.depthWriteEnabled = write;
    desc.depthFunction = function;
    desc.depthTargetFormat = depthTargetFormat();
}

} // namespace

void FixedPipelineSet::buildSampleCountPipelines(RenderInterface* renderInterface, RenderDevice* device,
                                                 const RenderMultisampling& multisampling) {
    const PipelineFactory factory(renderInterface, device);
    constexpr uint32_t Pixel = RenderShaderStageFlag::PIXEL;
    const RenderFormat colorFormat = colorTargetFormat(usesHDR);
    const MultisampledShaders perCount = multisampledShadersFor(multisampling.sampleCount, factory.format);
    const bool perSample = multisampling.sampleCount >= 2;
    const std::unique_ptr<RenderShader> vertex = factory.shader(shaders::fullScreenVS);
    // A full-screen pipeline into the render targets, with their sample count.
    auto multisampled = [&](const FixedPipeline& record, const RenderShader* pixel, RenderFormat target,
                            const RenderBlendDesc& blend) {
        RenderGraphicsPipelineDesc desc = PipelineFactory::fullScreen(record, vertex.get(), pixel, target, blend);
        desc.multisampling = multisampling;
        return desc;
    };
    DescriptorSetBuilder singleTexture;
    layouts::singleTexture(singleTexture);

    // 1: the colour and depth the game changed in RDRAM, drawn onto the render target.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 8, Pixel, StorageSampleDescriptorSet());
        factory.createLayout(fbChangesDrawColor, layout);
        factory.createLayout(fbChangesDrawDepth, layout);
        const std::unique_ptr<RenderShader> color = factory.shader(shaders::fbChangesDrawColorPS);
        const std::unique_ptr<RenderShader> depth = factory.shader(shaders::fbChangesDrawDepthPS);
        factory.graphics(fbChangesDrawColor, multisampled(fbChangesDrawColor, color.get(), colorFormat, blend::replace()));
        RenderGraphicsPipelineDesc depthDesc = multisampled(fbChangesDrawDepth, depth.get(), colorFormat, blend::replace());
        writeDepth(depthDesc, RenderComparisonFunction::ALWAYS, true);
        factory.graphics(fbChangesDrawDepth, depthDesc);
    }

    // 2: render-target copies; the multisampled ones only when this sample count has shaders.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 4, Pixel, singleTexture);
        factory.createLayout(renderTargetCopy, layout);
        factory.createLayout(renderTargetCopyMS, layout);
        factory.createLayout(renderTargetCopyDepth, layout);
        factory.createLayout(renderTargetCopyDepthMS, layout);
        const std::unique_ptr<RenderShader> copy = factory.shader(shaders::renderTargetCopyPS);
        const std::unique_ptr<RenderShader> copyDepth = factory.shader(shaders::renderTargetCopyDepthPS);
        factory.graphics(renderTargetCopy, PipelineFactory::fullScreen(renderTargetCopy, vertex.get(), copy.get(),
                                                                       colorFormat, blend::replace()));
        if (perCount.colorCopy != nullptr) {
            const std::unique_ptr<RenderShader> copyMS = factory.shader(*perCount.colorCopy);
            factory.graphics(renderTargetCopyMS, multisampled(renderTargetCopyMS, copyMS.get(), colorFormat, blend::replace()));
        }
        RenderGraphicsPipelineDesc depthDesc =
            PipelineFactory::fullScreen(renderTargetCopyDepth, vertex.get(), copyDepth.get(), colorFormat, blend::replace());
        writeDepth(depthDesc, RenderComparisonFunction::ALWAYS, true);
        factory.graphics(renderTargetCopyDepth, depthDesc);
        if (perCount.colorDepthCopy != nullptr) {
            const std::unique_ptr<RenderShader> copyDepthMS = factory.shader(*perCount.colorDepthCopy);
            RenderGraphicsPipelineDesc desc =
                multisampled(renderTargetCopyDepthMS, copyDepthMS.get(), colorFormat, blend::replace());
            writeDepth(desc, RenderComparisonFunction::ALWAYS, true);
            factory.graphics(renderTargetCopyDepthMS, desc);
        }
        // Depth into colour: the plain one is drawn into single-sample colour targets like
        // renderTargetCopy, the multisampled one at the targets' sample count.
        factory.createLayout(renderTargetCopyFromDepth, layout);
        factory.createLayout(renderTargetCopyFromDepthMS, layout);
        const std::unique_ptr<RenderShader> fromDepth = factory.shader(shaders::renderTargetCopyFromDepthPS);
        factory.graphics(renderTargetCopyFromDepth, PipelineFactory::fullScreen(renderTargetCopyFromDepth, vertex.get(),
                                                                                fromDepth.get(), colorFormat,
                                                                                blend::replace()));
        if (perCount.fromDepthCopy != nullptr) {
            const std::unique_ptr<RenderShader> fromDepthMS = factory.shader(*perCount.fromDepthCopy);
            factory.graphics(renderTargetCopyFromDepthMS,
                             multisampled(renderTargetCopyFromDepthMS, fromDepthMS.get(), colorFormat, blend::replace()));
        }
    }

    // 3: tone mapping and motion blur.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 0, 0, PostProcessDescriptorSet(*this));
        factory.createLayout(postProcess, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::postProcessPS);
        factory.graphics(postProcess, multisampled(postProcess, pixel.get(), colorFormat, blend::alpha()));
    }

    // 4 and 5, one block: ambient occlusion into a two-channel image, then multiplied into the scene.
    {
        PipelineLayoutBuilder occlusionLayout;
        PipelineFactory::describeWith(occlusionLayout, 48, Pixel, singleTexture);
        factory.createLayout(ambientOcclusion, occlusionLayout);
        factory.createLayout(ambientOcclusionMS, occlusionLayout);
        PipelineLayoutBuilder applyLayout;
        PipelineFactory::describeWith(applyLayout, 48, Pixel, AmbientOcclusionApplyDescriptorSet());
        factory.createLayout(ambientOcclusionApply, applyLayout);
        factory.createLayout(ambientOcclusionApplyMS, applyLayout);
        const std::unique_ptr<RenderShader> occlusion = factory.shader(shaders::ambientOcclusionPS);
        const std::unique_ptr<RenderShader> occlusionMS = factory.shader(shaders::ambientOcclusionMSPS);
        const std::unique_ptr<RenderShader> apply = factory.shader(shaders::ambientOcclusionApplyPS);
        const std::unique_ptr<RenderShader> applyMS = factory.shader(shaders::ambientOcclusionApplyMSPS);
        factory.graphics(ambientOcclusion, PipelineFactory::fullScreen(ambientOcclusion, vertex.get(), occlusion.get(),
                                                                       RenderFormat::R16G16_FLOAT, blend::replace()));
        factory.graphics(ambientOcclusionMS, PipelineFactory::fullScreen(ambientOcclusionMS, vertex.get(), occlusionMS.get(),
                                                                         RenderFormat::R16G16_FLOAT, blend::replace()));
        factory.graphics(ambientOcclusionApply, multisampled(ambientOcclusionApply, apply.get(), colorFormat, blend::multiply()));
        factory.graphics(ambientOcclusionApplyMS, multisampled(ambientOcclusionApplyMS, applyMS.get(), colorFormat, blend::multiply()));
    }

    // 6: fog over the scene by depth.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 80, Pixel, singleTexture);
        factory.createLayout(skyFog, layout);
        factory.createLayout(skyFogMS, layout);
        const std::unique_ptr<RenderShader> fog = factory.shader(shaders::skyFogPS);
        const std::unique_ptr<RenderShader> fogMS = factory.shader(shaders::skyFogMSPS);
        factory.graphics(skyFog, multisampled(skyFog, fog.get(), colorFormat, blend::colorAlphaKeepAlpha()));
        factory.graphics(skyFogMS, multisampled(skyFogMS, fogMS.get(), colorFormat, blend::colorAlphaKeepAlpha()));
    }

    // 7: car lamp light accumulated into a half-float image.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 128, Pixel, singleTexture);
        FixedPipeline* records[] = {&carLightA, &carLightAMS, &carLightB, &carLightBMS};
        const shaders::EmbeddedShader* sources[] = {&shaders::carLightAPS, &shaders::carLightAMSPS,
                                                    &shaders::carLightBPS, &shaders::carLightBMSPS};
        for (FixedPipeline* record : records) factory.createLayout(*record, layout);
        for (size_t i = 0; i < 4; i++) {
            const std::unique_ptr<RenderShader> pixel = factory.shader(*sources[i]);
            factory.graphics(*records[i], PipelineFactory::fullScreen(*records[i], vertex.get(), pixel.get(),
                                                                      RenderFormat::R16G16B16A16_FLOAT, blend::additive()));
        }
    }

    // 8: the car light composited into the scene, then the scene-only variant; per sample with
    // two samples or more.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 32, Pixel, CarLightCompositeDescriptorSet());
        factory.createLayout(carLightComposite, layout);
        const std::unique_ptr<RenderShader> composite =
            factory.shader(perSample ? shaders::carLightCompositePerSamplePS : shaders::carLightCompositePS);
        RenderBlendDesc rgbOnly = blend::replace();
        rgbOnly.renderTargetWriteMask = 0x7;
        factory.graphics(carLightComposite, multisampled(carLightComposite, composite.get(), colorFormat, rgbOnly));

        factory.createLayout(carLightCompositeScene, layout);
        const std::unique_ptr<RenderShader> scene =
            factory.shader(perSample ? shaders::carLightCompositeScenePerSamplePS : shaders::carLightCompositeScenePS);
        factory.graphics(carLightCompositeScene,
                         multisampled(carLightCompositeScene, scene.get(), colorFormat, blend::replace()));
    }

    // 9: a car drawn with its cube-map reflection.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 80, RenderShaderStageFlag::VERTEX | Pixel,
                                      CarReflectionDrawDescriptorSet(*this));
        factory.createLayout(carReflectionDraw, layout);
        const std::unique_ptr<RenderShader> reflectionVertex = factory.shader(shaders::carReflectionDrawVS);
        const std::unique_ptr<RenderShader> reflectionPixel = factory.shader(shaders::carReflectionDrawPS);
        RenderGraphicsPipelineDesc desc = PipelineFactory::fullScreen(carReflectionDraw, reflectionVertex.get(),
                                                                      reflectionPixel.get(), colorFormat,
                                                                      blend::colorAlphaKeepAlpha());
        desc.multisampling = multisampling;
        writeDepth(desc, RenderComparisonFunction::LESS_EQUAL, false);
        const ReflectionVertexInput& input = reflectionVertexInput();
        desc.inputSlots = input.slots;
        desc.inputSlotsCount = 3;
        desc.inputElements = input.elements;
        desc.inputElementsCount = 3;
        factory.graphics(carReflectionDraw, desc);
    }

    // 10: the shading images composed through the raster pipeline layout's sets.
    {
        PipelineLayoutBuilder layout;
        layout.begin();
        addRasterDescriptorSets(layout, *this, device->getCapabilities().raytracing);
        layout.end();
        factory.createLayout(rtCompose, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(shaders::rtComposePS);
        factory.graphics(rtCompose, multisampled(rtCompose, pixel.get(), colorFormat, blend::alpha()));
    }

    // 11: one vertex tested against the background depth.
    {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 24, RenderShaderStageFlag::COMPUTE, RSPVertexTestZDescriptorSet(),
                                      RasterFramebufferDescriptorSet());
        factory.createLayout(rspVertexTestZ, layout);
        factory.createLayout(rspVertexTestZMS, layout);
        factory.compute(rspVertexTestZ, shaders::rspVertexTestZCS);
        factory.compute(rspVertexTestZMS, shaders::rspVertexTestZMSCS);
    }

    // 12: resolving by drawing, for render targets without the interface's resolve.
    if (perCount.textureCopy != nullptr) {
        PipelineLayoutBuilder layout;
        PipelineFactory::describeWith(layout, 16, Pixel, singleTexture);
        factory.createLayout(msaaResolve, layout);
        const std::unique_ptr<RenderShader> pixel = factory.shader(*perCount.textureCopy);
        factory.graphics(msaaResolve, PipelineFactory::fullScreen(msaaResolve, vertex.get(), pixel.get(), colorFormat,
                                                                  blend::replace()));
    }
}

} // namespace Prism
