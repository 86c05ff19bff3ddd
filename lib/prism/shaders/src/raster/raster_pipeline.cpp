// The pipeline state of every raster pipeline, the multisampling description and the shader-set
// fingerprint.
#include <xxhash.h>

#include <algorithm>
#include <iterator>

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/raster_shader.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr RenderInputSlot InputSlots[] = {
    {0, 16, RenderInputSlotClassification::PER_VERTEX},
    {1, 8, RenderInputSlotClassification::PER_VERTEX},
    {2, 16, RenderInputSlotClassification::PER_VERTEX},
};
constexpr RenderInputElement InputElements[] = {
    {"POSITION", 0, 0, RenderFormat::R32G32B32A32_FLOAT, 0, 0},
    {"TEXCOORD", 0, 1, RenderFormat::R32G32_FLOAT, 1, 0},
    {"COLOR", 0, 2, RenderFormat::R32G32B32A32_FLOAT, 2, 0},
};

} // namespace

void describeRasterVertexInput(RenderGraphicsPipelineDesc& desc) {
    desc.inputSlots = InputSlots;
    desc.inputSlotsCount = uint32_t(std::size(InputSlots));
    desc.inputElements = InputElements;
    desc.inputElementsCount = uint32_t(std::size(InputElements));
}

std::unique_ptr<RenderPipeline> createRasterPipeline(const PipelineCreation& c) {
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = c.pipelineLayout;
    desc.vertexShader = c.vertexShader;
    desc.pixelShader = c.pixelShader;
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = c.culling ? RenderCullMode::FRONT : RenderCullMode::NONE;
    desc.frontFace = RenderFrontFace::CLOCKWISE;
    desc.depthClipEnabled = !c.noDepthClip;
    desc.depthEnabled = c.depthTest || c.depthWrite;
    desc.depthFunction = c.depthTest ? RenderComparisonFunction::LESS : RenderComparisonFunction::ALWAYS;
    desc.depthWriteEnabled = c.depthWrite;
    desc.stencilEnabled = false;
    desc.multisampling = c.multisampling;
    desc.alphaToCoverageEnabled = false;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = colorTargetFormat(c.usesHDR);
    desc.depthTargetFormat = depthTargetFormat();
    RenderBlendDesc& blend = desc.renderTargetBlend[0];
    if (c.alphaBlend) {
        blend.blendEnabled = 1;
        blend.srcBlend = RenderBlend::SRC1_ALPHA;
        blend.dstBlend = RenderBlend::INV_SRC1_ALPHA;
    }
    if (c.coverageAdd) {
        blend.blendEnabled = 1;
        blend.dstBlendAlpha = RenderBlend::ONE;
    }
    describeRasterVertexInput(desc);
    desc.specConstants = c.specConstants.data();
    desc.specConstantsCount = uint32_t(c.specConstants.size());
    return c.device->createGraphicsPipeline(desc);
}

PipelineCreation rasterPipelineStateFor(const ShaderDescription& d) {
    const bool copy = d.cycleType() == ShaderDescription::CopyMode;
    PipelineCreation c;
    c.alphaBlend = !copy && blenderReadsFramebuffer(d);
    c.culling = !copy && (d.flags & ShaderDescription::Culling) != 0;
    c.noDepthClip = (d.flags & ShaderDescription::NoDepthClip) != 0;
    const bool decal = ((d.omL >> 10) & 3) == 3;
    c.depthTest = !copy && (d.omL & (1u << 4)) != 0 && !decal;
    c.depthWrite = !copy && (d.omL & (1u << 5)) != 0;
    c.coverageAdd = (d.omL & (1u << 8)) != 0;
    c.usesHDR = (d.flags & ShaderDescription::UsesHDR) != 0;
    return c;
}

RenderMultisampling sampleLocationsFor(uint32_t sampleCount, bool positionsSupported) {
    RenderMultisampling result;
    if (!positionsSupported) {
        return result;
    }
    result.sampleCount = sampleCount;
    if (sampleCount < 2) {
        return result;
    }
    result.sampleLocationsEnabled = true;
    static constexpr RenderMultisamplingLocation Two[] = {{2, 2}, {6, 6}};
    static constexpr RenderMultisamplingLocation Four[] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
    static constexpr RenderMultisamplingLocation Eight[] = {{4, 2}, {3, 5}, {6, 4}, {2, 1},
                                                           {1, 6}, {0, 3}, {5, 7}, {7, 0}};
    auto copy = [&](const auto& positions) { std::copy(std::begin(positions), std::end(positions), result.sampleLocations); };
    switch (sampleCount) {
    case 2: copy(Two); break;
    case 4: copy(Four); break;
    case 8: copy(Eight); break;
    default: break;
    }
    return result;
}

uint64_t rasterShaderFingerprint(RenderShaderFormat format, bool multisampled) {
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    const uint64_t version = 2;
    const uint32_t formatWord = uint32_t(format);
    const uint8_t multisampledByte = multisampled ? 1 : 0;
    XXH3_64bits_update(state, &version, sizeof(version));
    XXH3_64bits_update(state, &formatWord, sizeof(formatWord));
    XXH3_64bits_update(state, &multisampledByte, sizeof(multisampledByte));
    XXH3_64bits_update(state, RasterShaderTextHeader.data(), RasterShaderTextHeader.size());
    auto add = [&](const void* data, size_t size) {
        if (size != 0) XXH3_64bits_update(state, data, size);
    };
    using namespace shaders;
    if (format == RenderShaderFormat::SPIRV) {
        for (const EmbeddedShader* module : {&rasterVSSmooth, &rasterPSSmooth, &rasterPSSmoothMS, &rasterPSSmoothMSBlend}) {
            add(module->spirv, module->spirvBytes);
        }
    } else if (format == RenderShaderFormat::DXIL) {
        // The DXIL libraries (empty in this build, which compiles no DXIL).
        add(rasterVSFlat.dxil, rasterVSFlat.dxilBytes);
        const EmbeddedShader& pixel = multisampled ? rasterPSFlatMS : rasterPSFlat;
        add(pixel.dxil, pixel.dxilBytes);
    }
    const uint64_t result = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return result;
}

} // namespace Prism
