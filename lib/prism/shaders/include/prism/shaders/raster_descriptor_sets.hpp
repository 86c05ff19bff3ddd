#pragma once
// The layout every raster pipeline shares (the ubershader's and each specialised shader's):
// set 0 the common set, sets 1 and 2 the bindless texture arrays (`gTextures`, `gTMEM`), set 3
// the framebuffer set, and one 48-byte push-constant block for the vertex and pixel stages.
#include <cstdint>
#include <memory>

#include "keel/render_builders.hpp"

namespace Prism {

struct FixedPipelineSet;

// Set 0. Bindings 7 to 24 embed the first nine samplers of the linear and the nearest set.
// Binding 26 exists only with ray tracing; without it every later index is one lower and
// `accelerationStructure` is 0.
struct RasterCommonDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t FrParams, instanceRDPParams, RDPTiles, GPUTiles, instanceRenderIndices, DynamicRenderParams;
    uint32_t linearSamplers[9];
    uint32_t nearestSamplers[9];
    uint32_t RtParams;
    uint32_t accelerationStructure = 0;
    uint32_t byteAddressBuffers[9];        // bindings 27 to 35
    uint32_t structuredBuffers[5];         // 36 to 40
    uint32_t readWriteFormattedBuffers[4]; // 41 to 44
    uint32_t readWriteTextures[22];        // 45 to 66
    uint32_t texture67;

    // The read-write textures the shaders name, by binding.
    enum : uint32_t {
        gShadingPosition = 46, gShadingNormal, gShadingSpecular, gDiffuse, gInstanceId, gDirectLightAccum,
        gIndirectLightAccum, gReflection, gRefraction, gTransparent, gFlow, gReactiveMask, gLockMask,
        gDepth = 60, gFilteredDirectLight = 65, gFilteredIndirectLight = 66
    };
    uint32_t readWriteTexture(uint32_t binding) const { return readWriteTextures[binding - 45]; }

    RasterCommonDescriptorSet(const FixedPipelineSet& pipelines, bool raytracing,
                              keel::RenderDevice* device = nullptr);
};

// Set 3: `FbParams`, a texture, and `gBackgroundDepth`.
struct RasterFramebufferDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t FbParams, texture1, gBackgroundDepth;
    explicit RasterFramebufferDescriptorSet(keel::RenderDevice* device = nullptr);
};

// Adds the four sets of the raster layout, in order, to a layout being built.
void addRasterDescriptorSets(keel::PipelineLayoutBuilder& layout, const FixedPipelineSet& pipelines, bool raytracing);

// The raster pipeline layout: the push constants (`RasterParams`) and the four sets.
std::unique_ptr<keel::RenderPipelineLayout> createRasterPipelineLayout(keel::RenderDevice* device,
                                                                       const FixedPipelineSet& pipelines);

} // namespace Prism
