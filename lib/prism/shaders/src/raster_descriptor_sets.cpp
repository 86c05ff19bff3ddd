#include "prism/shaders/raster_descriptor_sets.hpp"

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipelines.hpp"

namespace Prism {

RasterCommonDescriptorSet::RasterCommonDescriptorSet(const FixedPipelineSet& pipelines, bool raytracing,
                                                     keel::RenderDevice* device) {
    begin();
    FrParams = addConstantBuffer(1);
    instanceRDPParams = addStructuredBuffer(2);
    RDPTiles = addStructuredBuffer(3);
    GPUTiles = addStructuredBuffer(4);
    instanceRenderIndices = addStructuredBuffer(5);
    DynamicRenderParams = addStructuredBuffer(6);
    // The first nine samplers of each set (the border sampler is not bound).
    const auto linear = pipelines.linearSamplers.all();
    const auto nearest = pipelines.nearestSamplers.all();
    for (uint32_t i = 0; i < 9; i++) linearSamplers[i] = addImmutableSampler(7 + i, &linear[i], 1);
    for (uint32_t i = 0; i < 9; i++) nearestSamplers[i] = addImmutableSampler(16 + i, &nearest[i], 1);
    RtParams = addConstantBuffer(25);
    if (raytracing) {
        accelerationStructure = addAccelerationStructure(26);
    }
    uint32_t binding = 27;
    for (uint32_t& index : byteAddressBuffers) index = addByteAddressBuffer(binding++);
    for (uint32_t& index : structuredBuffers) index = addStructuredBuffer(binding++);
    for (uint32_t& index : readWriteFormattedBuffers) index = addReadWriteFormattedBuffer(binding++);
    for (uint32_t& index : readWriteTextures) index = addReadWriteTexture(binding++);
    texture67 = addTexture(binding);
    end();
    if (device != nullptr) {
        create(device);
    }
}

RasterFramebufferDescriptorSet::RasterFramebufferDescriptorSet(keel::RenderDevice* device) {
    begin();
    FbParams = addConstantBuffer(0);
    texture1 = addTexture(1);
    gBackgroundDepth = addTexture(2);
    end();
    if (device != nullptr) {
        create(device);
    }
}

void addRasterDescriptorSets(keel::PipelineLayoutBuilder& layout, const FixedPipelineSet& pipelines, bool raytracing) {
    const RasterCommonDescriptorSet common(pipelines, raytracing);
    keel::DescriptorSetBuilder textures;
    layouts::textureArray(textures);
    const RasterFramebufferDescriptorSet framebuffer;
    layout.addDescriptorSet(common);
    layout.addDescriptorSet(textures);
    layout.addDescriptorSet(textures);
    layout.addDescriptorSet(framebuffer);
}

std::unique_ptr<keel::RenderPipelineLayout> createRasterPipelineLayout(keel::RenderDevice* device,
                                                                       const FixedPipelineSet& pipelines) {
    keel::PipelineLayoutBuilder layout;
    layout.begin(false, true);
    // RasterParams: renderIndex, padding, screenScale, screenOffset, particleLight.
    layout.addPushConstant(0, 0, 48, keel::RenderShaderStageFlag::VERTEX | keel::RenderShaderStageFlag::PIXEL);
    addRasterDescriptorSets(layout, pipelines, device->getCapabilities().raytracing);
    layout.end();
    return device->createPipelineLayout(layout.layoutDesc);
}

} // namespace Prism
