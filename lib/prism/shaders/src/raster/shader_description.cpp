#include "prism/shaders/shader_description.hpp"

#include <sstream>
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace Prism {

const std::string_view RasterShaderTextHeader =
    "uint select_uint(bool cond, uint val1, uint val2) {\r\n"
    "    return select(cond, val1, val2);\r\n"
    "}\r\n"
    "int select_int(bool cond, int val1, int val2) {\r\n"
    "    return select(cond, val1, val2);\r\n"
    "}\r\n"
    " typedef uint RenderFlags;\r\n"
    "    struct RenderParams {\r\n"
    "        uint ccL;\r\n"
    "        uint ccH;\r\n"
    "        uint omL;\r\n"
    "        uint omH;\r\n"
    "        RenderFlags flags;\r\n"
    "    };\r\n"
    "\r\n";

uint64_t ShaderDescription::hash() const { return XXH3_64bits(this, sizeof(ShaderDescription)); }

std::string ShaderDescription::toHLSL() const {
    std::ostringstream text;
    text << "RenderParams rp;" << "rp.omL = " << omL << "U;" << "rp.omH = " << omH << "U;" << "rp.ccL = " << ccL
         << "U;" << "rp.ccH = " << ccH << "U;" << "rp.flags = " << flags << ";";
    return text.str();
}

namespace {

struct BlenderCycle {
    uint32_t p, a, m, b;
};

// Cycle 0 is the first cycle (bits 30-31, 26-27, 22-23, 18-19), cycle 1 the second.
BlenderCycle blenderCycle(uint32_t omL, int cycle) {
    const int shift = cycle == 0 ? 2 : 0;
    return {(omL >> (28 + shift)) & 3, (omL >> (24 + shift)) & 3, (omL >> (20 + shift)) & 3, (omL >> (16 + shift)) & 3};
}

// P and M input 1 is the memory colour; A and B input 3 is the constant zero.
bool readsMemory(const BlenderCycle& c, bool full) {
    if (!full) {
        return c.p == 1;
    }
    return (c.p == 1 && c.a != 3) || (c.m == 1 && c.b != 3);
}

} // namespace

bool blenderReadsFramebuffer(const ShaderDescription& d) {
    const bool forced = (d.omL & (1u << 14)) != 0;
    switch (d.cycleType()) {
    case ShaderDescription::TwoCycle:
        return readsMemory(blenderCycle(d.omL, 1), forced) || readsMemory(blenderCycle(d.omL, 0), true);
    case ShaderDescription::OneCycle: return readsMemory(blenderCycle(d.omL, 0), forced);
    default: return false;
    }
}

RasterShaderText RasterShaderText::generate(const ShaderDescription& d, bool multisampling) {
    std::ostringstream params;
    params << "RenderParams getRenderParams() {" << d.toHLSL() << "; return rp; }";
    const std::string common = std::string(RasterShaderTextHeader) + params.str();
    const bool smooth = d.smoothShade();

    std::ostringstream vertex;
    vertex << common
           << "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, "
              "out float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : "
              "TEXCOORD,   in float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : "
              "TEXCOORD,   out float4 oSmoothColor : COLOR0";
    vertex << (smooth ? ") { float4 oFlatColor;" : ", out float4 oFlatColor : COLOR1) {");
    vertex << "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";

    const bool coverage = multisampling && !blenderReadsFramebuffer(d);
    std::ostringstream pixel;
    pixel << common
          << "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out float4, out "
             "uint);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : "
             "TEXCOORD, in float4 vertexSmoothColor : COLOR0";
    if (!smooth) {
        pixel << ", nointerpolation in float4 vertexFlatColor : COLOR1";
    }
    pixel << ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1";
    if (coverage) {
        pixel << ", out uint pixelCoverage : SV_Coverage";
    }
    pixel << ") {";
    if (smooth) {
        pixel << "float4 vertexFlatColor = vertexSmoothColor;";
    }
    pixel << "   float4 resultColor;   float4 resultAlpha;   uint resultCoverage;   if (!RasterPS(getRenderParams(), "
             "vertexPosition, vertexUV, vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha, "
             "resultCoverage)) discard;   pixelColor = resultColor;   pixelAlpha = resultAlpha;";
    if (coverage) {
        pixel << "   pixelCoverage = resultCoverage;";
    }
    pixel << "}";
    return {vertex.str(), pixel.str()};
}

} // namespace Prism
