#pragma once
// Draws raster shader cases on the Vulkan device: each case a small quad of its own in one row of
// the target, with its own description, RDP constants, tiles and flat shade colour, through the
// raster pipeline layout with every set bound as the frame recorder binds them. The target is
// cleared to a known colour first (the blender's memory colour).
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/render/shader_records.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader.hpp"
#include "vulkan_fixture.hpp"

namespace Prism::test {

struct RasterCase {
    ShaderDescription description;
    RDPParams params;
    std::vector<RDPTile> rdpTiles;
    std::vector<GPUTile> gpuTiles;
    float4 shade;
    // Texture coordinates (texels) at the quad's top-left and bottom-right corners.
    float2 uv0, uv1;
};

class RasterHarness {
public:
    static constexpr uint32_t QuadSize = 4;

    RasterHarness(keel::test::VulkanContext& context, const FixedPipelineSet& fixedPipelines,
                  const keel::RenderPipelineLayout* layout);
    ~RasterHarness();

    // Binds a texture at an index of the texture sets (decoded images as Texture2D, raw TMEM images
    // as Texture1D).
    void bindTexture(uint32_t index, keel::RenderTexture* texture);
    // A two-dimensional RGBA8 texture of the given texels, ready to be sampled.
    std::unique_ptr<keel::RenderTexture> texture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels);
    // A raw TMEM image (4096 bytes) as the texture cache keeps it.
    std::unique_ptr<keel::RenderTexture> tmemTexture(const std::vector<uint8_t>& tmem);

    // Draws case i with pipelines[i] into QuadSize x QuadSize pixels at x = i x QuadSize, over a
    // target cleared to `memory`; returns the target's RGBA8 texels, row by row.
    std::vector<uint32_t> draw(const std::vector<RasterCase>& cases,
                               const std::vector<const keel::RenderPipeline*>& pipelines, float4 memory,
                               uint32_t frameCount = 0);

private:
    keel::test::VulkanContext& context;
    const FixedPipelineSet& fixedPipelines;
    const keel::RenderPipelineLayout* layout;
    struct Sets;
    std::unique_ptr<Sets> sets;
    std::unique_ptr<keel::RenderTexture> backgroundDepth;
    std::unique_ptr<keel::RenderTexture> fallback2D;
    std::unique_ptr<keel::RenderTexture> fallback1D;
};

} // namespace Prism::test
