#pragma once
// Specialised raster shaders: the graphics pipeline of one shader description, with everything
// the description fixes built into the shader code. On SPIR-V devices a build specialises the
// prebuilt raster modules with the description's five words; on DXIL devices it takes the
// compiled bytes the shader cache file stored (this build has no DXIL compiler).
//
// Also here: the pipeline state every raster pipeline shares (the ubershader's too), the sample
// positions of the multisampling description, and the fingerprint that ties a shader cache file
// to the prebuilt library.
//
// Builds run on the shader cache's compile workers, several at once: they share the library
// (read only) and the device; each thread keeps its own scratch buffers.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/shaders/shader_description.hpp"
#include "prism/shaders/spirv_shader.hpp"

namespace Prism {

class ShaderCompiler;

// Shader format codes of the render interface; 3 is a format with no raster code here.
constexpr keel::RenderShaderFormat ShaderFormatMetal = keel::RenderShaderFormat(3);

// What createRasterPipeline takes.
struct PipelineCreation {
    keel::RenderDevice* device = nullptr;
    const keel::RenderPipelineLayout* pipelineLayout = nullptr;
    const keel::RenderShader* vertexShader = nullptr;
    const keel::RenderShader* pixelShader = nullptr;
    bool alphaBlend = false;
    bool culling = false;
    bool noDepthClip = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool coverageAdd = false;
    bool usesHDR = false;
    std::vector<keel::RenderSpecConstant> specConstants;
    keel::RenderMultisampling multisampling;
};

std::unique_ptr<keel::RenderPipeline> createRasterPipeline(const PipelineCreation& creation);
// The vertex input of every raster pipeline: positions (slot 0, 16 bytes), texture coordinates
// (slot 1, 8 bytes) and colours (slot 2, 16 bytes), one element each.
void describeRasterVertexInput(keel::RenderGraphicsPipelineDesc& desc);

// The pipeline booleans a description fixes (copy mode tests no depth, culls and blends nothing).
PipelineCreation rasterPipelineStateFor(const ShaderDescription& description);

// The multisampling description for a sample count: one sample without programmable sample
// positions; otherwise fixed positions for 2, 4 and 8 samples.
keel::RenderMultisampling sampleLocationsFor(uint32_t sampleCount, bool positionsSupported);

// XXH3-64 over the shader set a cache file's shaders were built from.
uint64_t rasterShaderFingerprint(keel::RenderShaderFormat format, bool multisampled);

// The prebuilt SPIR-V raster modules, parsed once. Slots 0 and 1 are the vertex modules (smooth
// shading, flat), 2, 3 and 10 the smooth pixel modules (single-sampled, multisampled with the
// coverage output, multisampled without it), 8, 9 and 11 the flat ones; 4 to 7 stay empty.
struct SpirvRasterLibrary {
    std::array<SpirvShader, 12> slots;

    // Parses the eight modules into their slots; a module that fails is reported by the parser
    // and its slot stays empty.
    void load();
};
void loadRasterShaderModules(SpirvRasterLibrary& library);

// Slots of a build: vertex by shading, pixel by shading, sample count and the blender.
struct RasterSlots {
    uint32_t vertex;
    uint32_t pixel;
};
RasterSlots rasterSlotsFor(const ShaderDescription& description, bool multisampled);

// Compiled vertex and pixel code, as the shader cache file stores it (DXIL only).
struct ShaderBytes {
    std::vector<uint8_t> vertex;
    std::vector<uint8_t> pixel;
};

class RasterShader {
public:
    // Builds the shaders and the pipeline. stored: bytes to use instead of compiling (DXIL);
    // output: receives what was compiled (DXIL). A build that yields no shader code (no DXIL
    // compiler, no stored bytes, a specialisation that failed, another format) has no pipeline.
    RasterShader(keel::RenderDevice* device, const ShaderDescription& description,
                 const keel::RenderPipelineLayout* pipelineLayout, keel::RenderShaderFormat format,
                 const keel::RenderMultisampling& multisampling, const ShaderCompiler* compiler,
                 const SpirvRasterLibrary* library, const ShaderBytes* stored, ShaderBytes* output);

    const ShaderDescription description;
    keel::RenderDevice* const device;
    std::unique_ptr<keel::RenderPipeline> pipeline;
};

} // namespace Prism
