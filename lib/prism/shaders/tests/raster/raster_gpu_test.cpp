// The raster shaders on lavapipe under the validation layer, against the CPU model of the display
// processor: tables of small flat-input quads through the specialised shaders and the ubershader.
// The ubershader's one pipeline used here is slow to compile cold; Mesa keeps it in the build
// tree's shader cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/shaders/ubershader.hpp"
#include "raster_harness.hpp"
#include "rdp_model.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using namespace keel;
using test::Color;
using test::RasterCase;
using test::RasterHarness;

constexpr uint32_t Rectangle = 1u << 0;
constexpr uint32_t Smooth = 1u << 3;
constexpr uint32_t ReadsTexel0 = 1u << 17;
constexpr uint32_t ReadsTexel1 = 1u << 18;
constexpr uint32_t ForceBlend = 1u << 14;
constexpr uint32_t TwoCycle = 1u << 20;
constexpr uint32_t CopyMode = 2u << 20;

// Combiner selectors of one cycle, in the order colour A, B, C, D, alpha A, B, C, D.
struct Selectors {
    uint32_t a, b, c, d, aa, ab, ac, ad;
};

// The command's first word (ccL, its low 24 bits) and second word (ccH).
void encodeCombine(const Selectors& c0, const Selectors& c1, uint32_t& ccL, uint32_t& ccH) {
    ccL = c0.a << 20 | c0.c << 15 | c0.aa << 12 | c0.ac << 9 | c1.a << 5 | c1.c;
    ccH = c0.b << 28 | c1.b << 24 | c1.aa << 21 | c1.ac << 18 | c0.d << 15 | c0.ab << 12 | c0.ad << 9 | c1.d << 6 |
          c1.ab << 3 | c1.ad;
}

Color color(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}
float4 float4Of(const Color& c) { return {c[0], c[1], c[2], c[3]}; }

const Color Prim = color(51, 128, 230, 153);
const Color Env = color(179, 77, 26, 204);
const Color Shade = color(102, 166, 64, 89);
const Color Texel0 = color(230, 38, 140, 115);
const Color Texel1 = color(13, 204, 77, 178);
const Color Memory = color(77, 153, 230, 255);
const Color Blend = color(200, 100, 50, 128);
const Color Fog = color(60, 90, 120, 70);

class RasterGpuTest : public keel::test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        fixedPipelines = std::make_unique<FixedPipelineSet>(false, false);
        fixedPipelines->buildCorePipelines(context->renderInterface.get(), context->device.get());
        layout = createRasterPipelineLayout(context->device.get(), *fixedPipelines);
        library = std::make_unique<SpirvRasterLibrary>();
        library->load();
        harness = std::make_unique<RasterHarness>(*context, *fixedPipelines, layout.get());
        texel0 = harness->texture(2, 2, std::vector<uint32_t>(4, test::packColor(Texel0)));
        texel1 = harness->texture(2, 2, std::vector<uint32_t>(4, test::packColor(Texel1)));
        harness->bindTexture(1, texel0.get());
        harness->bindTexture(2, texel1.get());
    }
    static void TearDownTestSuite() {
        ubershader.reset();
        texel0.reset();
        texel1.reset();
        harness.reset();
        library.reset();
        layout.reset();
        fixedPipelines.reset();
        VulkanTest::TearDownTestSuite();
    }

    // The ubershader pipeline with blending, no depth (one of its eight).
    static const RenderPipeline* ubershaderPipeline() {
        if (ubershader == nullptr) {
            auto vertex = context->device->createShader(shaders::ubershaderVS.spirv, shaders::ubershaderVS.spirvBytes,
                                                        "VSMain", RenderShaderFormat::SPIRV);
            auto pixel = context->device->createShader(shaders::ubershaderPS.spirv, shaders::ubershaderPS.spirvBytes,
                                                       "PSMain", RenderShaderFormat::SPIRV);
            PipelineCreation creation;
            creation.device = context->device.get();
            creation.pipelineLayout = layout.get();
            creation.vertexShader = vertex.get();
            creation.pixelShader = pixel.get();
            creation.alphaBlend = true;
            creation.noDepthClip = true;
            ubershader = createRasterPipeline(creation);
        }
        return ubershader.get();
    }

    // Draws the cases with their specialised shaders and with the ubershader; checks both against
    // the model (within 2/255) and each other (within 1/255) at every pixel.
    void expectModel(const std::vector<RasterCase>& cases, const std::vector<test::CombinerState>& inputs,
                     const test::BlenderState& blender, uint32_t frame = 7) {
        std::vector<std::unique_ptr<RasterShader>> shaders;
        std::vector<const RenderPipeline*> specialised, uber;
        for (const RasterCase& c : cases) {
            shaders.push_back(std::make_unique<RasterShader>(&device(), c.description, layout.get(),
                                                             RenderShaderFormat::SPIRV, RenderMultisampling{}, nullptr,
                                                             library.get(), nullptr, nullptr));
            ASSERT_NE(shaders.back()->pipeline, nullptr);
            specialised.push_back(shaders.back()->pipeline.get());
            uber.push_back(ubershaderPipeline());
        }
        const float4 memory = float4Of(blender.memory);
        const std::vector<uint32_t> fromSpecialised = harness->draw(cases, specialised, memory, frame);
        const std::vector<uint32_t> fromUbershader = harness->draw(cases, uber, memory, frame);
        const uint32_t width = RasterHarness::QuadSize * uint32_t(cases.size());
        for (uint32_t i = 0; i < cases.size(); i++) {
            const ShaderDescription& d = cases[i].description;
            for (uint32_t y = 0; y < RasterHarness::QuadSize; y++) {
                for (uint32_t x = i * RasterHarness::QuadSize; x < (i + 1) * RasterHarness::QuadSize; x++) {
                    test::CombinerState state = inputs[i];
                    state.noise = float(test::pixelNoise(frame, x, y, 0)) / 255.0f;
                    const uint32_t threshold = test::pixelNoise(frame, x, y, 0x5A5A5A5Au);
                    const std::optional<Color> model = test::shadePixel(d.ccL, d.ccH, d.omL, d.omH, state, blender, threshold);
                    const uint32_t expected = test::packColor(model.value_or(blender.memory));
                    const uint32_t a = fromSpecialised[y * width + x], b = fromUbershader[y * width + x];
                    for (int channel = 0; channel < 4; channel++) {
                        const int e = int((expected >> (8 * channel)) & 0xFF);
                        const int s = int((a >> (8 * channel)) & 0xFF);
                        const int u = int((b >> (8 * channel)) & 0xFF);
                        EXPECT_LE(std::abs(s - e), 2) << "case " << i << " pixel " << x << "," << y << " channel " << channel
                                                      << " ccL " << std::hex << d.ccL << " ccH " << d.ccH;
                        EXPECT_LE(std::abs(u - s), 1) << "case " << i << " pixel " << x << "," << y << " channel "
                                                      << channel << " (ubershader)";
                    }
                }
            }
        }
    }

    static RasterCase flatCase(uint32_t ccL, uint32_t ccH, uint32_t omL, uint32_t omH, uint32_t flags) {
        RasterCase c;
        c.description = {ccL, ccH, omL, omH, flags | Rectangle};
        c.params.primColor = float4Of(Prim);
        c.params.envColor = float4Of(Env);
        c.params.blendColor = float4Of(Blend);
        c.params.fogColor = float4Of(Fog);
        c.params.primLOD = {0.375f, 0.0f};
        const float center[3] = {0.3f, 0.45f, 0.6f}, scale[3] = {0.5f, 0.25f, 0.75f};
        c.params.keyCenter = {center[0], center[1], center[2]};
        c.params.keyScale = {scale[0], scale[1], scale[2]};
        c.params.convertK[4] = 100;
        c.params.convertK[5] = 200;
        c.shade = float4Of(Shade);
        c.uv0 = {0, 0};
        c.uv1 = {1, 1};
        for (uint32_t index : {1u, 2u}) {
            RDPTile tile;
            tile.siz = 2;
            tile.cms = tile.cmt = 2;
            tile.shifts = tile.shiftt = 1.0f;
            tile.lrs = tile.lrt = 1.0f;
            c.rdpTiles.push_back(tile);
            GPUTile gpu;
            gpu.textureIndex = index;
            gpu.tcScale = gpu.ulScale = {1.0f, 1.0f};
            gpu.texelMask[0] = gpu.texelMask[1] = 0xFFFFFFFFu;
            gpu.textureDimensions[0] = gpu.textureDimensions[1] = 2;
            gpu.textureDimensions[2] = 1;
            c.gpuTiles.push_back(gpu);
        }
        return c;
    }

    static test::CombinerState flatInputs() {
        test::CombinerState s;
        s.texel0 = Texel0, s.texel1 = Texel1, s.prim = Prim, s.shade = Shade, s.env = Env;
        s.keyCenter = {0.3f, 0.45f, 0.6f};
        s.keyScale = {0.5f, 0.25f, 0.75f};
        s.primLodFraction = 0.375f;
        s.k4 = 100.0f / 255.0f;
        s.k5 = 200.0f / 255.0f;
        return s;
    }

    static inline std::unique_ptr<FixedPipelineSet> fixedPipelines;
    static inline std::unique_ptr<RenderPipelineLayout> layout;
    static inline std::unique_ptr<SpirvRasterLibrary> library;
    static inline std::unique_ptr<RasterHarness> harness;
    static inline std::unique_ptr<RenderTexture> texel0, texel1;
    static inline std::unique_ptr<RenderPipeline> ubershader;
};

// Every input of colour and alpha A, B, C and D (17 values reach them all: colour C 16 to 31 and
// the other fields' upper values are all zero) in the first cycle of two-cycle mode, in the second
// cycle of two-cycle mode (texels swapped, the first cycle's result as the combined input) and in
// one-cycle mode (the second cycle's equation alone).
Selectors varied(uint32_t k) {
    return {k % 16, (k + 5) % 16, k, (k + 3) % 8, k % 8, (k + 3) % 8, (k + k / 8) % 8, (k + 6) % 8};
}

TEST_F(RasterGpuTest, CombinerInputsOfBothCycles) {
    std::vector<RasterCase> cases;
    for (uint32_t k = 0; k <= 16; k++) {
        uint32_t ccL, ccH;
        // The first cycle varied; the second passes its result on through D.
        const Selectors passOn{(k + 7) % 16, k % 2 ? 0u : 8u, (k % 3) ? 0u : 7u, 0, 0, (k + 2) % 8, (k + 1) % 8, 0};
        encodeCombine(varied(k), passOn, ccL, ccH);
        cases.push_back(flatCase(ccL, ccH, 0, TwoCycle, ReadsTexel0 | ReadsTexel1 | (k % 2 ? 0 : Smooth)));
        // The second cycle varied over a known first result ((prim - env) x shade + texel 0).
        encodeCombine({3, 5, 4, 1, 3, 5, 4, 1}, varied((k * 5 + 3) % 17), ccL, ccH);
        cases.push_back(flatCase(ccL, ccH, 0, TwoCycle, ReadsTexel0 | ReadsTexel1 | (k % 2 ? Smooth : 0)));
    }
    for (uint32_t k : {0u, 1u, 2u, 6u, 7u, 13u}) {
        uint32_t ccL, ccH;
        encodeCombine(varied((k + 4) % 17), varied(k), ccL, ccH);
        cases.push_back(flatCase(ccL, ccH, 0, 0, ReadsTexel0 | ReadsTexel1));
    }
    test::BlenderState blender;
    blender.memory = Memory;
    expectModel(cases, std::vector(cases.size(), flatInputs()), blender);
}

// Combiner output that is just the shade colour (alpha from the shade, or the primitive).
void shadeOnly(uint32_t& ccL, uint32_t& ccH, uint32_t alphaSource = 4) {
    const Selectors shade{8, 8, 16, 4, 7, 7, 7, alphaSource};
    const Selectors passOn{8, 8, 16, 0, 7, 7, 7, 0};
    encodeCombine(shade, shade, ccL, ccH);
    uint32_t twoL, twoH;
    encodeCombine(shade, passOn, twoL, twoH);
    // The second cycle of the two-cycle form passes the first's result on.
    ccL = (ccL & ~0x1FFu) | (twoL & 0x1FFu);
    ccH = (ccH & ~0x0FFC01FFu) | (twoH & 0x0FFC01FFu);
}

constexpr uint32_t blender(uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1 = 0, uint32_t a1 = 0,
                           uint32_t m1 = 0, uint32_t b1 = 0) {
    return p0 << 30 | a0 << 26 | m0 << 22 | b0 << 18 | p1 << 28 | a1 << 24 | m1 << 20 | b1 << 16;
}
constexpr uint32_t AlphaCompare = 1u << 0;
constexpr uint32_t DitherAlpha = 1u << 1;
constexpr uint32_t AlphaCvgSel = 1u << 13;

// The common blender modes and alpha compare over a known framebuffer colour.
TEST_F(RasterGpuTest, BlenderModesAndAlphaCompare) {
    uint32_t ccL, ccH, primL, primH;
    shadeOnly(ccL, ccH);
    shadeOnly(primL, primH, 3);
    const struct {
        const char* name;
        uint32_t ccL, ccH, omL, omH;
    } modes[] = {
        {"opaque: no force blend passes the pixel", ccL, ccH, blender(0, 0, 1, 1), 0},
        {"alpha blend", ccL, ccH, blender(0, 0, 1, 0) | ForceBlend, 0},
        {"blend colour by fog alpha", ccL, ccH, blender(2, 1, 1, 0) | ForceBlend, 0},
        {"force blend off with the memory colour first", ccL, ccH, blender(1, 0, 0, 0), 0},
        {"fog, then alpha blend", ccL, ccH, blender(3, 2, 0, 0, 0, 0, 1, 0) | ForceBlend, TwoCycle},
        {"fog, then opaque", ccL, ccH, blender(3, 2, 0, 0, 0, 0, 1, 1), TwoCycle},
        {"alpha compare discards alpha below the blend alpha", ccL, ccH, AlphaCompare, 0},
        {"alpha compare keeps alpha above it", primL, primH, AlphaCompare, 0},
        {"dithered alpha compare", ccL, ccH, AlphaCompare | DitherAlpha, 0},
        {"alpha as coverage blends as opaque", ccL, ccH, blender(0, 0, 1, 0) | ForceBlend | AlphaCvgSel, 0},
    };
    std::vector<RasterCase> cases;
    for (const auto& mode : modes) {
        cases.push_back(flatCase(mode.ccL, mode.ccH, mode.omL, mode.omH, 0));
    }
    test::BlenderState blender;
    blender.memory = Memory;
    blender.blendColor = Blend;
    blender.fogColor = Fog;
    expectModel(cases, std::vector(cases.size(), flatInputs()), blender);
}

// A 4 x 4 texture whose texels all differ.
uint32_t patternTexel(int x, int y) {
    return test::packColor(color(x * 60 + 10, y * 60 + 20, (x + y) * 25 + 30, 255 - x * 10 - y * 40));
}

struct TileSetup {
    uint32_t masks = 0, maskt = 0, cms = 0, cmt = 0;
    float shifts = 1, shiftt = 1, uls = 0, ult = 0, lrs = 3, lrt = 3;
};

// One-cycle draws of texel 0 alone, point sampled from the pattern, against the tile rules.
TEST_F(RasterGpuTest, TexturingClampMirrorMaskAndShift) {
    std::vector<uint32_t> texels;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) texels.push_back(patternTexel(x, y));
    }
    auto pattern = harness->texture(4, 4, texels);
    harness->bindTexture(3, pattern.get());

    const struct {
        const char* name;
        TileSetup tile;
        float2 uv0, uv1;
    } setups[] = {
        {"wrap within the mask", {2, 2, 0, 0}, {2.25f, 1.25f}, {10.25f, 9.25f}},
        {"mirror within the mask", {2, 2, 1, 1}, {-4.25f, -3.25f}, {3.75f, 4.75f}},
        {"clamp to the tile", {0, 0, 2, 2}, {-2.25f, -3.25f}, {5.75f, 6.75f}},
        {"clamp, then mask", {2, 2, 3, 2, 1, 1, 0, 0, 2, 3}, {-1.25f, 0.25f}, {6.75f, 4.25f}},
        {"shift halves, uls moves the origin", {2, 2, 0, 0, 0.5f, 2.0f, 1, 0, 3, 3}, {0.5f, 0.125f}, {16.5f, 4.125f}},
    };
    // Pixel centres fall inside texels, never on their edges.
    uint32_t ccL, ccH;
    encodeCombine({8, 8, 16, 1, 7, 7, 7, 1}, {8, 8, 16, 1, 7, 7, 7, 1}, ccL, ccH);
    std::vector<RasterCase> cases;
    for (const auto& setup : setups) {
        RasterCase c = flatCase(ccL, ccH, 0, 0, ReadsTexel0);
        RDPTile& tile = c.rdpTiles[0];
        tile.masks = setup.tile.masks ? 1u << setup.tile.masks : 0;
        tile.maskt = setup.tile.maskt ? 1u << setup.tile.maskt : 0;
        tile.cms = setup.tile.cms, tile.cmt = setup.tile.cmt;
        tile.shifts = setup.tile.shifts, tile.shiftt = setup.tile.shiftt;
        tile.uls = setup.tile.uls, tile.ult = setup.tile.ult, tile.lrs = setup.tile.lrs, tile.lrt = setup.tile.lrt;
        c.gpuTiles[0].textureIndex = 3;
        c.gpuTiles[0].textureDimensions[0] = c.gpuTiles[0].textureDimensions[1] = 4;
        c.uv0 = setup.uv0, c.uv1 = setup.uv1;
        cases.push_back(c);
    }
    std::vector<const RenderPipeline*> pipelines;
    std::vector<std::unique_ptr<RasterShader>> shaders;
    for (const RasterCase& c : cases) {
        shaders.push_back(std::make_unique<RasterShader>(&device(), c.description, layout.get(), RenderShaderFormat::SPIRV,
                                                         RenderMultisampling{}, nullptr, library.get(), nullptr, nullptr));
        pipelines.push_back(shaders.back()->pipeline.get());
    }
    const std::vector<uint32_t> result = harness->draw(cases, pipelines, float4Of(Memory));
    const uint32_t width = RasterHarness::QuadSize * uint32_t(cases.size());
    for (uint32_t i = 0; i < cases.size(); i++) {
        const TileSetup& t = setups[i].tile;
        const RasterCase& c = cases[i];
        for (uint32_t py = 0; py < 4; py++) {
            for (uint32_t px = 0; px < 4; px++) {
                // The coordinate at the pixel's centre, scaled by the shift, from the tile's origin.
                const float u = c.uv0.x + (float(px) + 0.5f) / 4 * (c.uv1.x - c.uv0.x);
                const float v = c.uv0.y + (float(py) + 0.5f) / 4 * (c.uv1.y - c.uv0.y);
                const int s = int(std::floor(u * t.shifts - t.uls));
                const int tt = int(std::floor(v * t.shiftt - t.ult));
                const int x = test::wrapTexel(s, t.masks ? 1u << t.masks : 0, t.cms, int(t.lrs - t.uls));
                const int y = test::wrapTexel(tt, t.maskt ? 1u << t.maskt : 0, t.cmt, int(t.lrt - t.ult));
                EXPECT_EQ(result[py * width + i * 4 + px], patternTexel(x, y))
                    << setups[i].name << " pixel " << px << "," << py << " texel " << x << "," << y;
            }
        }
    }
}

std::vector<const RenderPipeline*> specialisedPipelines(RenderDevice& device, const std::vector<RasterCase>& cases,
                                                         const RenderPipelineLayout* layout, const SpirvRasterLibrary* library,
                                                         std::vector<std::unique_ptr<RasterShader>>& shaders) {
    std::vector<const RenderPipeline*> pipelines;
    for (const RasterCase& c : cases) {
        shaders.push_back(std::make_unique<RasterShader>(&device, c.description, layout, RenderShaderFormat::SPIRV,
                                                         RenderMultisampling{}, nullptr, library, nullptr, nullptr));
        pipelines.push_back(shaders.back()->pipeline.get());
    }
    return pipelines;
}

void expectNear(uint32_t actual, const Color& expected, int tolerance, const std::string& what) {
    const uint32_t packed = test::packColor(expected);
    for (int c = 0; c < 4; c++) {
        EXPECT_LE(std::abs(int((actual >> (8 * c)) & 0xFF) - int((packed >> (8 * c)) & 0xFF)), tolerance)
            << what << " channel " << c;
    }
}

Color mix(const Color& a, const Color& b, float t) {
    Color result;
    for (int c = 0; c < 4; c++) result[c] = a[c] + (b[c] - a[c]) * t;
    return result;
}

// The texture LOD picks the tile pair and the fraction from the texels per pixel; three-point,
// bilinear and the hardware's own bilinear filter; a tile past what TMEM holds sampled raw.
TEST_F(RasterGpuTest, TexturingLodFiltersAndRawTmem) {
    const Color third = color(250, 240, 10, 60);
    auto thirdTexture = harness->texture(2, 2, std::vector<uint32_t>(4, test::packColor(third)));
    harness->bindTexture(6, thirdTexture.get());
    std::vector<uint32_t> texels;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) texels.push_back(patternTexel(x, y));
    }
    auto pattern = harness->texture(4, 4, texels);
    harness->bindTexture(3, pattern.get());
    // A 4 x 4 RGBA16 tile in raw TMEM: row pitch 8 bytes, odd rows with their words' halves swapped.
    std::vector<uint8_t> tmem(4096);
    auto raw16 = [](uint32_t x, uint32_t y) { return uint16_t(0x1235 + x * 0x0842 + y * 0x4108); };
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            const uint32_t at = (y * 8 + x * 2) ^ ((y & 1) ? 4 : 0);
            tmem[at] = uint8_t(raw16(x, y) >> 8);
            tmem[at + 1] = uint8_t(raw16(x, y));
        }
    }
    auto tmemTexture = harness->tmemTexture(tmem);
    harness->bindTexture(5, tmemTexture.get());

    std::vector<RasterCase> cases;
    std::vector<std::function<Color(uint32_t, uint32_t)>> expected;
    uint32_t ccL, ccH;
    // (texel 1 - texel 0) x LOD fraction + texel 0.
    encodeCombine({2, 1, 13, 1, 2, 1, 0, 1}, {2, 1, 13, 1, 2, 1, 0, 1}, ccL, ccH);
    const struct {
        float span;
        Color result;
    } lods[] = {{2, Texel0}, {8, Texel1}, {12, mix(Texel1, third, 0.5f)}, {40, third}};
    for (const auto& lod : lods) {
        RasterCase c = flatCase(ccL, ccH, 0, 1u << 16, ReadsTexel0 | ReadsTexel1);
        c.rdpTiles.push_back(c.rdpTiles[0]);
        c.gpuTiles.push_back(c.gpuTiles[0]);
        c.gpuTiles[2].textureIndex = 6;
        c.uv1 = {lod.span, lod.span};
        cases.push_back(c);
        expected.push_back([result = lod.result](uint32_t, uint32_t) { return result; });
    }

    // Texel 0 alone, filtered over the pattern wrapped in 4 x 4.
    encodeCombine({8, 8, 16, 1, 7, 7, 7, 1}, {8, 8, 16, 1, 7, 7, 7, 1}, ccL, ccH);
    constexpr uint32_t Bilinear = 2u << 12, Plain = 1u << 4;
    const struct {
        uint32_t flags;
        uint32_t nativeSampler;
        bool threePoint;
    } filters[] = {{0, 0, true}, {Plain, 0, false}, {Plain | 1u << 19, 1, false}};
    for (const auto& filter : filters) {
        RasterCase c = flatCase(ccL, ccH, 0, Bilinear, ReadsTexel0 | filter.flags);
        c.rdpTiles[0].masks = c.rdpTiles[0].maskt = 4;
        c.rdpTiles[0].cms = c.rdpTiles[0].cmt = 0;
        c.rdpTiles[0].nativeSampler = filter.nativeSampler;
        c.gpuTiles[0].textureIndex = 3;
        c.gpuTiles[0].textureDimensions[0] = c.gpuTiles[0].textureDimensions[1] = 4;
        c.uv0 = {0.3f, 0.6f};
        c.uv1 = {2.3f, 2.6f};
        cases.push_back(c);
        expected.push_back([c, filter](uint32_t px, uint32_t py) {
            const float u = c.uv0.x + (float(px) + 0.5f) / 4 * (c.uv1.x - c.uv0.x) - 0.5f;
            const float v = c.uv0.y + (float(py) + 0.5f) / 4 * (c.uv1.y - c.uv0.y) - 0.5f;
            const int x = int(std::floor(u)), y = int(std::floor(v));
            const float fx = u - float(x), fy = v - float(y);
            auto at = [](int tx, int ty) { return test::unpackColor(patternTexel(tx & 3, ty & 3)); };
            if (!filter.threePoint) {
                return mix(mix(at(x, y), at(x + 1, y), fx), mix(at(x, y + 1), at(x + 1, y + 1), fx), fy);
            }
            Color result;
            for (int k = 0; k < 4; k++) {
                result[k] = fx + fy < 1 ? at(x, y)[k] + fx * (at(x + 1, y)[k] - at(x, y)[k]) + fy * (at(x, y + 1)[k] - at(x, y)[k])
                                        : at(x + 1, y + 1)[k] + (1 - fx) * (at(x, y + 1)[k] - at(x + 1, y + 1)[k]) +
                                              (1 - fy) * (at(x + 1, y)[k] - at(x + 1, y + 1)[k]);
            }
            return result;
        });
    }

    // Raw TMEM, point sampled: the texel's five-bit channels widened, alpha from its low bit.
    {
        RasterCase c = flatCase(ccL, ccH, 0, 0, ReadsTexel0 | 1u << 8);
        c.rdpTiles[0].stride = 8;
        c.rdpTiles[0].masks = c.rdpTiles[0].maskt = 4;
        c.rdpTiles[0].cms = c.rdpTiles[0].cmt = 0;
        c.gpuTiles[0].textureIndex = 5;
        c.gpuTiles[0].flags = 1u << 3;
        c.uv0 = {0.25f, 0.25f};
        c.uv1 = {4.25f, 4.25f};
        cases.push_back(c);
        expected.push_back([raw16](uint32_t px, uint32_t py) {
            const uint32_t v = raw16(px, py);
            auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
            return color(five(v >> 11 & 31), five(v >> 6 & 31), five(v >> 1 & 31), (v & 1) ? 255 : 0);
        });
    }

    std::vector<std::unique_ptr<RasterShader>> shaders;
    const std::vector<const RenderPipeline*> pipelines =
        specialisedPipelines(device(), cases, layout.get(), library.get(), shaders);
    const std::vector<uint32_t> result = harness->draw(cases, pipelines, float4Of(Memory));
    const std::vector<uint32_t> uber =
        harness->draw(cases, std::vector(cases.size(), ubershaderPipeline()), float4Of(Memory));
    const uint32_t width = RasterHarness::QuadSize * uint32_t(cases.size());
    for (uint32_t i = 0; i < cases.size(); i++) {
        for (uint32_t py = 0; py < 4; py++) {
            for (uint32_t px = 0; px < 4; px++) {
                const std::string what = "case " + std::to_string(i) + " pixel " + std::to_string(px) + "," + std::to_string(py);
                expectNear(result[py * width + i * 4 + px], expected[i](px, py), 2, what);
                expectNear(uber[py * width + i * 4 + px], test::unpackColor(result[py * width + i * 4 + px]), 1,
                           what + " (ubershader)");
            }
        }
    }
}

// Copy mode draws texel 0 point sampled, whatever the filter, without blending; alpha compare
// drops the texels whose alpha is zero.
TEST_F(RasterGpuTest, CopyModeWithAlphaCompare) {
    const std::vector<uint32_t> texels = {0xFF3060C0u, 0x00FFFFFFu, 0x80102030u, 0x00000000u};
    auto copied = harness->texture(2, 2, texels);
    harness->bindTexture(7, copied.get());
    std::vector<RasterCase> cases;
    for (uint32_t omL : {0u, AlphaCompare | blender(0, 0, 1, 0) | ForceBlend}) {
        RasterCase c = flatCase(0, 0, omL, CopyMode | 2u << 12, ReadsTexel0);
        c.gpuTiles[0].textureIndex = 7;
        c.uv0 = {0.1f, 0.1f};
        c.uv1 = {2.1f, 2.1f};
        cases.push_back(c);
    }
    std::vector<std::unique_ptr<RasterShader>> shaders;
    const std::vector<uint32_t> result =
        harness->draw(cases, specialisedPipelines(device(), cases, layout.get(), library.get(), shaders), float4Of(Memory));
    const uint32_t width = RasterHarness::QuadSize * 2;
    for (uint32_t i = 0; i < 2; i++) {
        for (uint32_t py = 0; py < 4; py++) {
            for (uint32_t px = 0; px < 4; px++) {
                const uint32_t texel = texels[(py / 2) * 2 + px / 2];
                const bool dropped = i == 1 && (texel >> 24) == 0;
                EXPECT_EQ(result[py * width + i * 4 + px], dropped ? test::packColor(Memory) : texel)
                    << "case " << i << " pixel " << px << "," << py;
            }
        }
    }
}

// The ubershader object on the device: eight pipelines built on three threads, and the dither
// noise drawn over a draw's pixels as its formula says (adding, then subtracting alone).
TEST_F(RasterGpuTest, UbershaderPipelinesAndDitherNoise) {
    Ubershader ubershader(&device(), RenderShaderFormat::SPIRV, RenderMultisampling{}, *fixedPipelines, 3);
    ubershader.waitForPipelines();
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_NE(ubershader.getPipeline(i & 1, i & 2, i & 4), nullptr) << i;
    }
    uint32_t ccL, ccH;
    encodeCombine({8, 8, 16, 4, 7, 7, 7, 4}, {8, 8, 16, 4, 7, 7, 7, 4}, ccL, ccH);
    const std::vector<RasterCase> cases(2, flatCase(ccL, ccH, 0, 0, 0));
    const uint32_t frame = 3;
    const struct {
        RenderPipeline* pipeline;
        float sign, offset;
    } passes[] = {{ubershader.ditherNoiseAddPipeline(), 1.0f, -3.5f}, {ubershader.ditherNoiseNegativePipeline(), -1.0f, 7.0f}};
    for (const auto& pass : passes) {
        ASSERT_NE(pass.pipeline, nullptr);
        const std::vector<uint32_t> result =
            harness->draw(cases, std::vector<const RenderPipeline*>(2, pass.pipeline), float4Of(Memory), frame);
        const uint32_t width = RasterHarness::QuadSize * 2;
        for (uint32_t y = 0; y < 4; y++) {
            for (uint32_t x = 0; x < width; x++) {
                const std::array<float, 3> noise = test::ditherNoise(frame, x / 4, x, y, 1.0f);
                Color expected = Memory;
                for (int c = 0; c < 3; c++) {
                    // Add: max(n - 3.5/255, 0) added; negative: max(7/255 - n, 0) subtracted.
                    const float amount = std::max(pass.sign * noise[c] + pass.offset / 255.0f, 0.0f);
                    expected[c] = Memory[c] + pass.sign * amount;
                }
                expectNear(result[y * width + x], expected, 1, "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

} // namespace
} // namespace Prism
