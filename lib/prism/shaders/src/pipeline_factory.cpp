#include "pipeline_factory.hpp"

namespace Prism {

using namespace keel;

std::unique_ptr<RenderShader> PipelineFactory::shader(const shaders::EmbeddedShader& embedded) const {
    switch (format) {
    case RenderShaderFormat::SPIRV:
        return device->createShader(embedded.spirv, embedded.spirvBytes, embedded.entry, format);
    case RenderShaderFormat::DXIL:
        return device->createShader(embedded.dxil, embedded.dxilBytes, embedded.entry, format);
    default: return device->createShader(nullptr, 0, embedded.entry, format);
    }
}

void PipelineFactory::describe(PipelineLayoutBuilder& layout, uint32_t size, uint32_t stages,
                               std::initializer_list<const DescriptorSetBuilder*> sets) {
    layout.begin();
    if (size != 0) {
        layout.addPushConstant(0, 0, size, stages);
    }
    for (const DescriptorSetBuilder* set : sets) {
        layout.addDescriptorSet(*set);
    }
    layout.end();
}

void PipelineFactory::createLayout(FixedPipeline& record, const PipelineLayoutBuilder& layout) const {
    record.layout = device->createPipelineLayout(layout.layoutDesc);
}

void PipelineFactory::compute(FixedPipeline& record, const shaders::EmbeddedShader& embedded) const {
    const std::unique_ptr<RenderShader> computeShader = shader(embedded);
    record.pipeline = device->createComputePipeline({record.layout.get(), computeShader.get(), nullptr, 0});
}

RenderGraphicsPipelineDesc PipelineFactory::fullScreen(const FixedPipeline& record, const RenderShader* vertex,
                                                       const RenderShader* pixel, RenderFormat target,
                                                       const RenderBlendDesc& blend) {
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = record.layout.get();
    desc.vertexShader = vertex;
    desc.pixelShader = pixel;
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = RenderCullMode::NONE;
    desc.depthEnabled = false;
    desc.depthWriteEnabled = false;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = target;
    desc.renderTargetBlend[0] = blend;
    return desc;
}

void PipelineFactory::graphics(FixedPipeline& record, const RenderGraphicsPipelineDesc& desc) const {
    record.pipeline = device->createGraphicsPipeline(desc);
}

namespace blend {

RenderBlendDesc replace() { return {}; }

RenderBlendDesc alpha() {
    RenderBlendDesc desc;
    desc.blendEnabled = 1;
    desc.srcBlend = RenderBlend::SRC_ALPHA;
    desc.dstBlend = RenderBlend::INV_SRC_ALPHA;
    desc.srcBlendAlpha = RenderBlend::ONE;
    desc.dstBlendAlpha = RenderBlend::INV_SRC_ALPHA;
    return desc;
}

RenderBlendDesc colorAlphaKeepAlpha() {
    RenderBlendDesc desc = alpha();
    desc.srcBlendAlpha = RenderBlend::ZERO;
    desc.dstBlendAlpha = RenderBlend::ONE;
    desc.renderTargetWriteMask = 0x7;
    return desc;
}

RenderBlendDesc multiply() {
    RenderBlendDesc desc;
    desc.blendEnabled = 1;
    desc.srcBlend = RenderBlend::ZERO;
    desc.dstBlend = RenderBlend::SRC_COLOR;
    desc.srcBlendAlpha = RenderBlend::ZERO;
    desc.dstBlendAlpha = RenderBlend::ONE;
    desc.renderTargetWriteMask = 0x7;
    return desc;
}

RenderBlendDesc additive() {
    RenderBlendDesc desc;
    desc.blendEnabled = 1;
    desc.srcBlend = RenderBlend::ONE;
    desc.dstBlend = RenderBlend::ONE;
    desc.srcBlendAlpha = RenderBlend::ONE;
    desc.dstBlendAlpha = RenderBlend::ONE;
    return desc;
}

} // namespace blend

} // namespace Prism
