// The shader description's hash, its HLSL text and the blender test that decides both the
// coverage output and the pipeline's blending.
#include <gtest/gtest.h>

#include <xxhash.h>

#include "prism/shaders/shader_description.hpp"

namespace Prism {
namespace {

// omL's blender fields: first cycle P, A, M, B at bits 30, 26, 22, 18; second cycle at 28, 24, 20, 16.
constexpr uint32_t blender(uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1 = 0, uint32_t a1 = 0,
                           uint32_t m1 = 0, uint32_t b1 = 0) {
    return p0 << 30 | a0 << 26 | m0 << 22 | b0 << 18 | p1 << 28 | a1 << 24 | m1 << 20 | b1 << 16;
}
constexpr uint32_t ForceBlend = 1u << 14;
constexpr uint32_t cycle(uint32_t type) { return type << 20; }

TEST(ShaderDescription, HashIsXxh3OfTheTwentyBytes) {
    ShaderDescription d{1, 2, 3, 4, 5};
    EXPECT_EQ(d.hash(), XXH3_64bits(&d, 20));
    // Every byte counts, including flag bits no host code reads.
    for (size_t byte = 0; byte < 20; byte++) {
        ShaderDescription changed = d;
        reinterpret_cast<uint8_t*>(&changed)[byte] ^= 0x40;
        EXPECT_NE(changed.hash(), d.hash()) << byte;
    }
}

TEST(ShaderDescription, ToHLSLWritesUnsignedDecimals) {
    EXPECT_EQ((ShaderDescription{0, 0, 0, 0, 0}).toHLSL(),
              "RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;rp.ccH = 0U;rp.flags = 0;");
    EXPECT_EQ((ShaderDescription{0xFFFFFFFFu, 7, 0x80000000u, 10, 0xFFFFFFFFu}).toHLSL(),
              "RenderParams rp;rp.omL = 2147483648U;rp.omH = 10U;rp.ccL = 4294967295U;rp.ccH = 7U;"
              "rp.flags = 4294967295;");
}

TEST(ShaderDescription, BlenderReadsFramebuffer) {
    const struct {
        const char* name;
        uint32_t omL, omH;
        bool expected;
    } cases[] = {
        {"copy never", blender(1, 0, 1, 0) | ForceBlend, cycle(2), false},
        {"fill never", blender(1, 0, 1, 0) | ForceBlend, cycle(3), false},
        {"one cycle, P memory, no force blend", blender(1, 3, 0, 3), cycle(0), true},
        {"one cycle, M memory, no force blend", blender(0, 0, 1, 0), cycle(0), false},
        {"one cycle, M memory, force blend", blender(0, 0, 1, 0) | ForceBlend, cycle(0), true},
        {"one cycle, M memory with zero weight", blender(0, 0, 1, 3) | ForceBlend, cycle(0), false},
        {"one cycle, P memory with zero weight", blender(1, 3, 0, 3) | ForceBlend, cycle(0), false},
        {"two cycles, second P memory", blender(0, 0, 0, 0, 1, 3, 0, 3), cycle(1), true},
        {"two cycles, first in the full form: weight zero", blender(1, 3, 0, 0), cycle(1), false},
        {"two cycles, first in the full form: weighted", blender(1, 0, 0, 0), cycle(1), true},
        {"two cycles, second M memory needs force blend", blender(0, 0, 0, 0, 0, 0, 1, 0), cycle(1), false},
        {"two cycles, second M memory with force blend", blender(0, 0, 0, 0, 0, 0, 1, 0) | ForceBlend, cycle(1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blenderReadsFramebuffer({0, 0, c.omL, c.omH, 0}), c.expected) << c.name;
    }
}

TEST(RasterShaderText, EntryPointsFollowShadingAndMultisampling) {
    const std::string header(RasterShaderTextHeader);
    ASSERT_EQ(header.size(), 353u);
    const std::string params =
        "RenderParams getRenderParams() {RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;rp.ccH = 0U;"
        "rp.flags = 0;; return rp; }";

    const RasterShaderText flat = RasterShaderText::generate({0, 0, 0, 0, 0}, false);
    EXPECT_EQ(flat.vertexShader.substr(0, header.size() + params.size()), header + params);
    EXPECT_NE(flat.vertexShader.find(", out float4 oFlatColor : COLOR1) {"), std::string::npos);
    EXPECT_NE(flat.pixelShader.find(", nointerpolation in float4 vertexFlatColor : COLOR1"), std::string::npos);
    EXPECT_EQ(flat.pixelShader.find("SV_Coverage"), std::string::npos);
    const std::string pixelTail =
        ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {   float4 resultColor;   float4 "
        "resultAlpha;   uint resultCoverage;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
        "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha, resultCoverage)) discard;   pixelColor "
        "= resultColor;   pixelAlpha = resultAlpha;}";
    EXPECT_EQ(flat.pixelShader.substr(flat.pixelShader.size() - pixelTail.size()), pixelTail);

    const RasterShaderText smooth = RasterShaderText::generate({0, 0, 0, 0, ShaderDescription::SmoothShade}, true);
    EXPECT_NE(smooth.vertexShader.find("out float4 oSmoothColor : COLOR0) { float4 oFlatColor;   RasterVS("),
              std::string::npos);
    EXPECT_EQ(smooth.vertexShader.find("COLOR1"), std::string::npos);
    EXPECT_EQ(smooth.pixelShader.find("COLOR1"), std::string::npos);
    EXPECT_NE(smooth.pixelShader.find(") {float4 vertexFlatColor = vertexSmoothColor;"), std::string::npos);

    // Coverage only with multisampling and a blender that leaves the framebuffer alone.
    const struct {
        ShaderDescription description;
        bool multisampling, coverage;
    } coverage[] = {
        {{0, 0, blender(1, 0, 1, 0) | ForceBlend, cycle(2), 0}, true, true},
        {{0, 0, 0, cycle(3), 0}, true, true},
        {{0, 0, blender(1, 0, 0, 0), cycle(0), 0}, true, false},
        {{0, 0, blender(1, 0, 0, 0), cycle(0), 0}, false, false},
        {{0, 0, blender(0, 0, 0, 0), cycle(0), 0}, true, true},
        {{0, 0, blender(1, 3, 0, 0), cycle(1), 0}, true, true},
    };
    for (const auto& c : coverage) {
        const RasterShaderText text = RasterShaderText::generate(c.description, c.multisampling);
        const bool declared = text.pixelShader.find(", out uint pixelCoverage : SV_Coverage") != std::string::npos;
        const bool assigned = text.pixelShader.find("   pixelCoverage = resultCoverage;}") != std::string::npos;
        EXPECT_EQ(declared, c.coverage) << c.description.omL << " " << c.description.omH;
        EXPECT_EQ(assigned, c.coverage);
    }
}

} // namespace
} // namespace Prism
