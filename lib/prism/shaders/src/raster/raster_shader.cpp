// Building one specialised raster shader.
#include "prism/shaders/raster_shader.hpp"

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/shader_compiler.hpp"
#include "prism/shaders/spirv_specializer.hpp"

namespace Prism {

using namespace keel;

void loadRasterShaderModules(SpirvRasterLibrary& library) {
    using namespace shaders;
    const struct {
        uint32_t slot;
        const EmbeddedShader* module;
    } modules[] = {{0, &rasterVSSmooth},  {1, &rasterVSFlat},          {2, &rasterPSSmooth},
                   {3, &rasterPSSmoothMS}, {8, &rasterPSFlat},         {9, &rasterPSFlatMS},
                   {10, &rasterPSSmoothMSBlend}, {11, &rasterPSFlatMSBlend}};
    for (const auto& m : modules) {
        library.slots[m.slot].parse(m.module->spirv, m.module->spirvBytes);
    }
}

void SpirvRasterLibrary::load() { loadRasterShaderModules(*this); }

RasterSlots rasterSlotsFor(const ShaderDescription& d, bool multisampled) {
    const bool smooth = d.smoothShade();
    const uint32_t vertex = smooth ? 0 : 1;
    if (!multisampled) {
        return {vertex, smooth ? 2u : 8u};
    }
    if (blenderReadsFramebuffer(d)) {
        return {vertex, smooth ? 10u : 11u};
    }
    return {vertex, smooth ? 3u : 9u};
}

namespace {

// Per building thread: the five constants and the two specialised modules, kept between builds.
struct SpirvScratch {
    SpirvSpecConstant constants[5] = {{0, {0}}, {1, {0}}, {2, {0}}, {3, {0}}, {4, {0}}};
    std::vector<uint8_t> vertex;
    std::vector<uint8_t> pixel;
};
thread_local SpirvScratch spirvScratch;

struct ShaderPair {
    std::unique_ptr<RenderShader> vertex;
    std::unique_ptr<RenderShader> pixel;
};

ShaderPair specialize(RenderDevice* device, const ShaderDescription& d, bool multisampled,
                      const SpirvRasterLibrary& library) {
    SpirvScratch& scratch = spirvScratch;
    const uint32_t values[5] = {d.omL, d.omH, d.ccL, d.ccH, d.flags};
    for (uint32_t i = 0; i < 5; i++) {
        scratch.constants[i].values[0] = values[i];
    }
    const RasterSlots slots = rasterSlotsFor(d, multisampled);
    const SpirvShader& vertex = library.slots[slots.vertex];
    const SpirvShader& pixel = library.slots[slots.pixel];
    if (vertex.words == nullptr || pixel.words == nullptr ||
        !specializeSpirv(vertex, scratch.constants, 5, scratch.vertex, true) ||
        !specializeSpirv(pixel, scratch.constants, 5, scratch.pixel, true)) {
        return {};
    }
    return {device->createShader(scratch.vertex.data(), scratch.vertex.size(), "VSMain", RenderShaderFormat::SPIRV),
            device->createShader(scratch.pixel.data(), scratch.pixel.size(), "PSMain", RenderShaderFormat::SPIRV)};
}

} // namespace

RasterShader::RasterShader(RenderDevice* device, const ShaderDescription& description,
                           const RenderPipelineLayout* pipelineLayout, RenderShaderFormat format,
                           const RenderMultisampling& multisampling, const ShaderCompiler* /*compiler*/,
                           const SpirvRasterLibrary* library, const ShaderBytes* stored, ShaderBytes* /*output*/)
    : description(description), device(device) {
    const bool multisampled = multisampling.sampleCount >= 2;
    ShaderPair shaders;
    if (format == RenderShaderFormat::SPIRV) {
        if (library != nullptr) {
            shaders = specialize(device, description, multisampled, *library);
        }
    } else if (format == RenderShaderFormat::DXIL) {
        if (stored != nullptr && !stored->vertex.empty() && !stored->pixel.empty()) {
            shaders.vertex = device->createShader(stored->vertex.data(), stored->vertex.size(), "VSMain", format);
            shaders.pixel = device->createShader(stored->pixel.data(), stored->pixel.size(), "PSMain", format);
        }
        // Compiling from the generated text needs the DirectX Shader Compiler, which this build
        // does not carry: without stored bytes there is no shader, and the description keeps the
        // ubershader.
    }
    if (shaders.vertex == nullptr || shaders.pixel == nullptr) {
        return;
    }
    PipelineCreation creation = rasterPipelineStateFor(description);
    creation.device = device;
    creation.pipelineLayout = pipelineLayout;
    creation.vertexShader = shaders.vertex.get();
    creation.pixelShader = shaders.pixel.get();
    creation.multisampling = multisampling;
    pipeline = createRasterPipeline(creation);
}

} // namespace Prism
