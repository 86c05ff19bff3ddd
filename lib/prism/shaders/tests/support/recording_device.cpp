#include "recording_device.hpp"

namespace Prism::test {

namespace {

struct RecordedDescriptorSet : keel::RenderDescriptorSet, Counted {
    using Counted::Counted;
    void setBuffer(uint32_t, const keel::RenderBuffer*, uint64_t, const keel::RenderBufferStructuredView*,
                   const keel::RenderBufferFormattedView*) override {}
    void setTexture(uint32_t, const keel::RenderTexture*, keel::RenderTextureLayout,
                    const keel::RenderTextureView*) override {}
    void setSampler(uint32_t, const keel::RenderSampler*) override {}
    void setAccelerationStructure(uint32_t, const keel::RenderAccelerationStructure*) override {}
};

ShaderInfo infoOf(const keel::RenderShader* shader) {
    const auto* recordedShader = dynamic_cast<const RecordedShader*>(shader);
    return recordedShader != nullptr ? recordedShader->info : ShaderInfo{};
}

} // namespace

std::unique_ptr<keel::RenderDescriptorSet> RecordingDevice::createDescriptorSet(const keel::RenderDescriptorSetDesc&) {
    return std::make_unique<RecordedDescriptorSet>(alive);
}

std::unique_ptr<keel::RenderShader> RecordingDevice::createShader(const void* data, uint64_t size, const char* entry,
                                                                  keel::RenderShaderFormat format) {
    auto shader = std::make_unique<RecordedShader>(alive);
    shader->info = {data, size, entry != nullptr ? entry : "", format};
    return shader;
}

std::unique_ptr<keel::RenderSampler> RecordingDevice::createSampler(const keel::RenderSamplerDesc& desc) {
    auto sampler = std::make_unique<RecordedSampler>(alive);
    sampler->desc = desc;
    return sampler;
}

std::unique_ptr<keel::RenderPipeline> RecordingDevice::createComputePipeline(const keel::RenderComputePipelineDesc& desc) {
    auto pipeline = std::make_unique<RecordedPipeline>(alive);
    pipeline->compute = true;
    pipeline->layout = dynamic_cast<const RecordedLayout*>(desc.pipelineLayout);
    pipeline->computeShader = infoOf(desc.computeShader);
    return pipeline;
}

std::unique_ptr<keel::RenderPipeline> RecordingDevice::createGraphicsPipeline(const keel::RenderGraphicsPipelineDesc& desc) {
    auto pipeline = std::make_unique<RecordedPipeline>(alive);
    pipeline->layout = dynamic_cast<const RecordedLayout*>(desc.pipelineLayout);
    pipeline->vertexShader = infoOf(desc.vertexShader);
    pipeline->pixelShader = infoOf(desc.pixelShader);
    pipeline->desc = desc;
    pipeline->inputElements.assign(desc.inputElements, desc.inputElements + desc.inputElementsCount);
    return pipeline;
}

std::unique_ptr<keel::RenderPipelineLayout> RecordingDevice::createPipelineLayout(const keel::RenderPipelineLayoutDesc& desc) {
    auto layout = std::make_unique<RecordedLayout>(alive);
    layout->pushConstants.assign(desc.pushConstantRanges, desc.pushConstantRanges + desc.pushConstantRangesCount);
    for (uint32_t i = 0; i < desc.descriptorSetDescsCount; i++) {
        const keel::RenderDescriptorSetDesc& set = desc.descriptorSetDescs[i];
        RecordedLayout::Set recordedSet;
        recordedSet.ranges.assign(set.descriptorRanges, set.descriptorRanges + set.descriptorRangesCount);
        for (const keel::RenderDescriptorRange& range : recordedSet.ranges) {
            recordedSet.samplers.emplace_back();
            if (range.immutableSampler != nullptr) {
                recordedSet.samplers.back().assign(range.immutableSampler, range.immutableSampler + range.count);
            }
        }
        recordedSet.lastRangeIsBoundless = set.lastRangeIsBoundless;
        recordedSet.boundlessRangeSize = set.boundlessRangeSize;
        layout->sets.push_back(std::move(recordedSet));
    }
    return layout;
}

} // namespace Prism::test
