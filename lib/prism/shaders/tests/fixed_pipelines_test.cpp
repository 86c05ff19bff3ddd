// The fixed pipeline builds, read back through a device that records what it was asked to make:
// shaders by format and entry, target formats, samplers, shared layout descriptions, and which
// records a change of sample count replaces.
#include <gtest/gtest.h>

#include <tuple>

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "support/recording_device.hpp"

namespace Prism {
namespace {

using keel::RenderFormat;
using test::recorded;

keel::RenderMultisampling samples(uint32_t count) {
    keel::RenderMultisampling multisampling;
    multisampling.sampleCount = count;
    return multisampling;
}

struct Built {
    test::RecordingInterface renderInterface;
    test::RecordingDevice device;
    std::unique_ptr<FixedPipelineSet> pipelines;

    explicit Built(bool usesHDR = false, keel::RenderShaderFormat format = keel::RenderShaderFormat::SPIRV,
                   uint32_t sampleCount = 1)
        : renderInterface(format), pipelines(std::make_unique<FixedPipelineSet>(usesHDR, false)) {
        pipelines->buildCorePipelines(&renderInterface, &device);
        rebuild(sampleCount);
    }
    void rebuild(uint32_t sampleCount) {
        pipelines->buildSampleCountPipelines(&renderInterface, &device, samples(sampleCount));
    }
};

// The records of the sample-count build, and those only built for 2, 4 and 8 samples.
std::vector<FixedPipeline FixedPipelineSet::*> sampleCountRecords() {
    using S = FixedPipelineSet;
    return {&S::fbChangesDrawColor,      &S::fbChangesDrawDepth,     &S::renderTargetCopy,
            &S::renderTargetCopyMS,      &S::renderTargetCopyDepth,  &S::renderTargetCopyDepthMS,
            &S::postProcess,             &S::ambientOcclusion,       &S::ambientOcclusionMS,
            &S::ambientOcclusionApply,   &S::ambientOcclusionApplyMS, &S::skyFog,
            &S::skyFogMS,                &S::carLightA,              &S::carLightAMS,
            &S::carLightB,               &S::carLightBMS,            &S::carLightComposite,
            &S::carLightCompositeScene,  &S::carReflectionDraw,      &S::rtCompose,
            &S::rspVertexTestZ,          &S::rspVertexTestZMS,       &S::msaaResolve,
            &S::renderTargetCopyFromDepth, &S::renderTargetCopyFromDepthMS};
}

TEST(FixedPipelines, EveryRecordIsBuiltFromItsSpirvModule) {
    Built built(false, keel::RenderShaderFormat::SPIRV, 4);
    for (const FixedPipeline* record : built.pipelines->records()) {
        ASSERT_NE(record->layout, nullptr);
        const test::RecordedPipeline* pipeline = recorded(record->pipeline);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->layout, recorded(record->layout));
        const test::ShaderInfo& main = pipeline->compute ? pipeline->computeShader : pipeline->pixelShader;
        EXPECT_EQ(main.format, keel::RenderShaderFormat::SPIRV);
        EXPECT_EQ(main.entry, pipeline->compute ? "CSMain" : "PSMain");
        EXPECT_NE(main.code, nullptr);
        if (!pipeline->compute) EXPECT_EQ(pipeline->vertexShader.entry, "VSMain");
    }
    const test::RecordedPipeline* copy = recorded(built.pipelines->textureCopy.pipeline);
    EXPECT_EQ(copy->pixelShader.code, shaders::textureCopyPS.spirv);
    EXPECT_EQ(copy->pixelShader.size, shaders::textureCopyPS.spirvBytes);
    EXPECT_EQ(copy->vertexShader.code, shaders::fullScreenVS.spirv);
}

TEST(FixedPipelines, OtherFormatsTakeTheirOwnBytes) {
    // DXIL containers are empty in this build; a format with no code gets no bytes either way.
    for (keel::RenderShaderFormat format : {keel::RenderShaderFormat::DXIL, keel::RenderShaderFormat::UNDEFINED}) {
        Built built(false, format, 4);
        const test::RecordedPipeline* decode = recorded(built.pipelines->textureDecode.pipeline);
        EXPECT_EQ(decode->computeShader.format, format);
        EXPECT_EQ(decode->computeShader.code, nullptr);
        EXPECT_EQ(decode->computeShader.size, 0u);
        // Only the DXIL interface has per-sample-count shaders (empty here, but selected).
        EXPECT_EQ(built.pipelines->msaaResolve.pipeline != nullptr, format == keel::RenderShaderFormat::DXIL);
    }
}

TEST(FixedPipelines, SamplerSets) {
    Built built;
    const keel::RenderSamplerDesc& linear = recorded(built.pipelines->linearSamplers.clampClamp)->desc;
    const keel::RenderSamplerDesc& nearest = recorded(built.pipelines->nearestSamplers.clampClamp)->desc;
    EXPECT_TRUE(linear.anisotropyEnabled);
    EXPECT_EQ(linear.maxAnisotropy, 16u);
    EXPECT_FLOAT_EQ(linear.mipLODBias, -0.25f);
    EXPECT_EQ(linear.minFilter, keel::RenderFilter::LINEAR);
    EXPECT_FALSE(nearest.anisotropyEnabled);
    EXPECT_FLOAT_EQ(nearest.mipLODBias, -0.25f);
    EXPECT_EQ(nearest.magFilter, keel::RenderFilter::NEAREST);
    EXPECT_EQ(nearest.addressU, keel::RenderTextureAddressMode::CLAMP);
    EXPECT_EQ(nearest.addressW, keel::RenderTextureAddressMode::CLAMP);
    const keel::RenderSamplerDesc& mirrorWrap = recorded(built.pipelines->linearSamplers.mirrorWrap)->desc;
    EXPECT_EQ(mirrorWrap.addressU, keel::RenderTextureAddressMode::MIRROR);
    EXPECT_EQ(mirrorWrap.addressV, keel::RenderTextureAddressMode::WRAP);
    const keel::RenderSamplerDesc& border = recorded(built.pipelines->nearestSamplers.borderBorder)->desc;
    EXPECT_EQ(border.addressU, keel::RenderTextureAddressMode::BORDER);
    EXPECT_EQ(border.borderColor, keel::RenderBorderColor::OPAQUE_BLACK);
}

TEST(FixedPipelines, TargetFormatsFollowHdr) {
    for (bool hdr : {false, true}) {
        Built built(hdr, keel::RenderShaderFormat::SPIRV, 4);
        const FixedPipelineSet& p = *built.pipelines;
        const RenderFormat color = hdr ? RenderFormat::R16G16B16A16_UNORM : RenderFormat::R8G8B8A8_UNORM;
        EXPECT_EQ(recorded(p.textureCopy.pipeline)->desc.renderTargetFormat[0], color);
        for (const FixedPipeline* video : {&p.videoInterfaceNearest, &p.videoInterfaceLinear, &p.videoInterfacePixelScaling}) {
            EXPECT_EQ(recorded(video->pipeline)->desc.renderTargetFormat[0], RenderFormat::B8G8R8A8_UNORM);
        }
        EXPECT_EQ(recorded(p.compose.pipeline)->desc.renderTargetFormat[0], RenderFormat::R32G32B32A32_FLOAT);
        // The sample-count records: colour targets, except ambient occlusion and car light.
        for (auto member : sampleCountRecords()) {
            const test::RecordedPipeline* pipeline = recorded((p.*member).pipeline);
            if (pipeline->compute) continue;
            RenderFormat expected = color;
            if (member == &FixedPipelineSet::ambientOcclusion || member == &FixedPipelineSet::ambientOcclusionMS) {
                expected = RenderFormat::R16G16_FLOAT;
            } else if (member == &FixedPipelineSet::carLightA || member == &FixedPipelineSet::carLightAMS ||
                       member == &FixedPipelineSet::carLightB || member == &FixedPipelineSet::carLightBMS) {
                expected = RenderFormat::R16G16B16A16_FLOAT;
            }
            EXPECT_EQ(pipeline->desc.renderTargetFormat[0], expected);
        }
    }
}

TEST(FixedPipelines, SharedDescriptionsGiveOneLayoutObjectPerRecord) {
    Built built;
    const FixedPipelineSet& p = *built.pipelines;
    EXPECT_NE(p.fbChangesCompare.layout, p.fbChangesAll.layout);
    EXPECT_NE(p.fbChangesCompare.pipeline, p.fbChangesAll.pipeline);
    const test::RecordedLayout* compare = recorded(p.fbChangesCompare.layout);
    const test::RecordedLayout* all = recorded(p.fbChangesAll.layout);
    ASSERT_EQ(compare->sets.size(), 2u);
    ASSERT_EQ(all->sets.size(), 2u);
    for (size_t set = 0; set < 2; set++) {
        ASSERT_EQ(compare->sets[set].ranges.size(), all->sets[set].ranges.size());
        for (size_t r = 0; r < compare->sets[set].ranges.size(); r++) {
            EXPECT_EQ(compare->sets[set].ranges[r].binding, all->sets[set].ranges[r].binding);
            EXPECT_EQ(compare->sets[set].ranges[r].type, all->sets[set].ranges[r].type);
        }
    }
    EXPECT_EQ(compare->pushConstants.at(0).size, 36u);
    // The linear and pixel-scaling video records share one description with the linear sampler.
    EXPECT_EQ(recorded(p.videoInterfacePixelScaling.layout)->sets[0].samplers[1],
              std::vector<const keel::RenderSampler*>{p.linearSamplers.borderBorder.get()});
    EXPECT_EQ(recorded(p.videoInterfaceNearest.layout)->sets[0].samplers[1],
              std::vector<const keel::RenderSampler*>{p.nearestSamplers.borderBorder.get()});
}

TEST(FixedPipelines, UnbuiltSetReleasesNothingAndNothingOutlivesABuiltOne) {
    test::RecordingInterface renderInterface(keel::RenderShaderFormat::SPIRV);
    test::RecordingDevice device;
    { FixedPipelineSet unbuilt(true, true); }
    EXPECT_EQ(device.alive->load(), 0);
    {
        FixedPipelineSet pipelines(false, false);
        pipelines.buildCorePipelines(&renderInterface, &device);
        pipelines.buildSampleCountPipelines(&renderInterface, &device, samples(4));
        pipelines.buildSampleCountPipelines(&renderInterface, &device, samples(1));
        // Every shader object is gone once its pipelines exist: what stays is 20 samplers and a
        // pipeline and a layout per record.
        EXPECT_EQ(device.alive->load(), 20 + 2 * 52);
    }
    EXPECT_EQ(device.alive->load(), 0);
}

TEST(SampleCountPipelines, OneSampleBuildsNoMultisampledOnlyShaders) {
    Built built(false, keel::RenderShaderFormat::SPIRV, 1);
    const FixedPipelineSet& p = *built.pipelines;
    EXPECT_EQ(p.msaaResolve.layout, nullptr);
    EXPECT_EQ(p.msaaResolve.pipeline, nullptr);
    for (const FixedPipeline* record :
         {&p.renderTargetCopyMS, &p.renderTargetCopyDepthMS, &p.renderTargetCopyFromDepthMS}) {
        EXPECT_NE(record->layout, nullptr);
        EXPECT_EQ(record->pipeline, nullptr);
    }
    // The multisampled-depth variants exist for every count; the "multisampled" pipelines run
    // at one sample, and the composite uses its single-sample shader.
    for (const FixedPipeline* record : {&p.ambientOcclusionMS, &p.skyFogMS, &p.carLightAMS, &p.rspVertexTestZMS}) {
        EXPECT_NE(record->pipeline, nullptr);
    }
    EXPECT_EQ(recorded(p.postProcess.pipeline)->desc.multisampling.sampleCount, 1u);
    EXPECT_EQ(recorded(p.carLightComposite.pipeline)->pixelShader.code, shaders::carLightCompositePS.spirv);
    EXPECT_EQ(recorded(p.carLightCompositeScene.pipeline)->pixelShader.code, shaders::carLightCompositeScenePS.spirv);
}

TEST(SampleCountPipelines, ChangingTheCountReplacesTheRecords) {
    Built built(false, keel::RenderShaderFormat::SPIRV, 4);
    FixedPipelineSet& p = *built.pipelines;
    using Member = FixedPipeline FixedPipelineSet::*;
    auto snapshot = [&] {
        std::vector<std::tuple<Member, const void*, const void*>> objects;
        for (Member member : sampleCountRecords()) {
            objects.emplace_back(member, (p.*member).pipeline.get(), (p.*member).layout.get());
        }
        return objects;
    };
    EXPECT_EQ(recorded(p.msaaResolve.pipeline)->pixelShader.code, shaders::textureCopyMS4PS.spirv);
    EXPECT_EQ(recorded(p.carLightComposite.pipeline)->pixelShader.code, shaders::carLightCompositePerSamplePS.spirv);
    EXPECT_EQ(recorded(p.postProcess.pipeline)->desc.multisampling.sampleCount, 4u);

    // 4 to 2: everything new, the multisampled-only records with their 2-sample shaders.
    auto before = snapshot();
    built.rebuild(2);
    for (auto& [member, pipeline, layout] : before) {
        EXPECT_NE((p.*member).pipeline.get(), pipeline);
        EXPECT_NE((p.*member).layout.get(), layout);
    }
    EXPECT_EQ(recorded(p.renderTargetCopyMS.pipeline)->pixelShader.code, shaders::renderTargetCopyMS2PS.spirv);
    EXPECT_EQ(recorded(p.renderTargetCopyDepthMS.pipeline)->pixelShader.code, shaders::renderTargetCopyDepthMS2PS.spirv);
    EXPECT_EQ(recorded(p.renderTargetCopyFromDepthMS.pipeline)->pixelShader.code,
              shaders::renderTargetCopyFromDepthMS2PS.spirv);
    EXPECT_EQ(recorded(p.msaaResolve.pipeline)->pixelShader.code, shaders::textureCopyMS2PS.spirv);
    EXPECT_EQ(recorded(p.renderTargetCopyMS.pipeline)->desc.multisampling.sampleCount, 2u);

    // 2 to 1: all new except the two multisampled copies' pipelines and the whole resolve record.
    before = snapshot();
    built.rebuild(1);
    for (auto& [member, pipeline, layout] : before) {
        const bool keptPipeline = member == &FixedPipelineSet::renderTargetCopyMS ||
                                  member == &FixedPipelineSet::renderTargetCopyDepthMS ||
                                  member == &FixedPipelineSet::renderTargetCopyFromDepthMS ||
                                  member == &FixedPipelineSet::msaaResolve;
        EXPECT_EQ((p.*member).pipeline.get() == pipeline, keptPipeline);
        EXPECT_EQ((p.*member).layout.get() == layout, member == &FixedPipelineSet::msaaResolve);
    }
    EXPECT_EQ(recorded(p.msaaResolve.pipeline)->pixelShader.code, shaders::textureCopyMS2PS.spirv);
}

TEST(SampleCountPipelines, ReflectionDrawTakesThreeFloat4Streams) {
    Built built;
    const test::RecordedPipeline* draw = recorded(built.pipelines->carReflectionDraw.pipeline);
    ASSERT_EQ(draw->inputElements.size(), 3u);
    EXPECT_STREQ(draw->inputElements[0].semanticName, "POSITION");
    EXPECT_EQ(draw->inputElements[2].semanticIndex, 1u);
    EXPECT_EQ(draw->inputElements[2].location, 2u);
    EXPECT_EQ(draw->inputElements[2].slotIndex, 2u);
    EXPECT_EQ(draw->desc.inputSlots[1].stride, 16u);
    EXPECT_TRUE(draw->desc.depthEnabled);
    EXPECT_FALSE(draw->desc.depthWriteEnabled);
    EXPECT_EQ(draw->desc.depthFunction, keel::RenderComparisonFunction::LESS_EQUAL);
    EXPECT_EQ(draw->desc.renderTargetBlend[0].renderTargetWriteMask, 0x7u);
    EXPECT_EQ(recorded(built.pipelines->carReflectionDraw.layout)->pushConstants.at(0).stageFlags,
              keel::RenderShaderStageFlag::VERTEX | keel::RenderShaderStageFlag::PIXEL);
}

} // namespace
} // namespace Prism
