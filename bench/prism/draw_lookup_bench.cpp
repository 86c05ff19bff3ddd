// What the frame recorder looks up per draw: the draw's specialised raster shader by its
// description and its texture by hash, for 1,000 draws over 100 built shaders and 200 cached
// textures. The reference finds the same keys in plain hash maps (the description's 20 bytes
// hashed by the standard library, the texture hash as it is). Target: at most 3x the reference.
#include <benchmark/benchmark.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "prism/directories.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader_cache.hpp"
#include "prism/textures/texture_cache.hpp"
#include "vulkan_fixture.hpp"

namespace Prism {
namespace {

constexpr uint32_t Draws = 1000, Shaders = 100, Textures = 200;

ShaderDescription description(uint32_t i) {
    return {0x00FC1200u | i, 0xFFFFF9F8u, 0x00552030u, 0x00100000u, (1u << 17) | (i << 19)};
}

struct Draw {
    ShaderDescription description;
    uint64_t texture;
};

std::vector<Draw> draws() {
    std::vector<Draw> result;
    for (uint32_t i = 0; i < Draws; i++) {
        result.push_back({description((i * 7) % Shaders), 0x9E3779B97F4A7C15ull * ((i * 13) % Textures + 1)});
    }
    return result;
}

struct DescriptionBytes {
    size_t operator()(const ShaderDescription& d) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&d), sizeof d));
    }
};
struct DescriptionEqual {
    bool operator()(const ShaderDescription& a, const ShaderDescription& b) const {
        return a.ccL == b.ccL && a.ccH == b.ccH && a.omL == b.omL && a.omH == b.omH && a.flags == b.flags;
    }
};

void BM_DrawLookups(benchmark::State& state) {
    auto context = keel::test::VulkanContext::create(false);
    if (context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    keel::RenderDevice* device = context->device.get();
    FixedPipelineSet pipelines(false, false);
    pipelines.buildCorePipelines(context->renderInterface.get(), device);
    setShaderCacheDirectory({});
    RasterShaderCache shaders(2, 2);
    shaders.setup(device, keel::RenderShaderFormat::SPIRV, pipelines, keel::RenderMultisampling{});
    shaders.getUbershader()->waitForPipelines();
    for (uint32_t i = 0; i < Shaders; i++) shaders.submit(description(i));
    shaders.waitUntilIdle();

    RenderWorker direct(device, "Bench Direct", keel::RenderCommandListType::DIRECT);
    RenderWorker copy(device, "Bench Copy", keel::RenderCommandListType::COPY);
    TextureCache textures(&direct, &copy, 1, &pipelines);
    for (uint32_t i = 0; i < Textures; i++) {
        textures.queueTextureUpload(0x9E3779B97F4A7C15ull * (i + 1), 1, nullptr, 0, 4, 4, 0, {}, false);
    }
    textures.waitForUploadQueue();

    const std::vector<Draw> frame = draws();
    uint64_t frameNumber = 2;
    for (auto _ : state) {
        for (const Draw& draw : frame) {
            benchmark::DoNotOptimize(shaders.getSpecializedShader(draw.description));
            TextureLookup lookup;
            benchmark::DoNotOptimize(textures.useTexture(draw.texture, frameNumber, lookup));
            benchmark::DoNotOptimize(lookup.index);
        }
        frameNumber++;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Draws);
}

void BM_DrawLookupsReference(benchmark::State& state) {
    std::unordered_map<ShaderDescription, const void*, DescriptionBytes, DescriptionEqual> shaders;
    std::unordered_map<uint64_t, uint32_t> textures;
    for (uint32_t i = 0; i < Shaders; i++) shaders[description(i)] = &shaders;
    for (uint32_t i = 0; i < Textures; i++) textures[0x9E3779B97F4A7C15ull * (i + 1)] = i;
    const std::vector<Draw> frame = draws();
    for (auto _ : state) {
        for (const Draw& draw : frame) {
            benchmark::DoNotOptimize(shaders.find(draw.description));
            benchmark::DoNotOptimize(textures.find(draw.texture));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Draws);
}

BENCHMARK(BM_DrawLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawLookupsReference)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Prism
