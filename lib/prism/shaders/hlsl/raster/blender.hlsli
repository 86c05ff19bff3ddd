// The RDP's blender: per cycle, (P x A + M x B) with P and M chosen among the pixel, the memory
// (framebuffer) colour, the blend colour and the fog colour, A among the pixel's alpha, the fog
// alpha, the shade alpha and zero, and B among 1 - A, the memory alpha, one and zero. In one-cycle
// mode the first cycle's word applies; in two-cycle mode the first cycle feeds the second. A cycle
// that does not blend (force blend clear: the console blends only at edges) passes P on.
//
// The framebuffer is not readable here, so every value is kept as colour + weight x memory colour.
// The pipeline's dual-source blending then computes source x f + memory x (1 - f): the pixel
// shader writes colour / f to target 0 and f to target 1's alpha, with f = 1 - the memory weight.
// What that form cannot hold (a memory weight of one with more added) keeps the memory alone.
#ifndef BLENDER_HLSLI
#define BLENDER_HLSLI

#include "raster_common.hlsli"

struct BlendValue {
    float3 color;
    float memory; // weight of the framebuffer colour
};

struct BlenderInputs {
    BlendValue pixel;
    float pixelAlpha;
    float shadeAlpha;
    float4 blendColor;
    float4 fogColor;
};

#define BL0_P ((RP_OML >> 30) & 3u)
#define BL0_A ((RP_OML >> 26) & 3u)
#define BL0_M ((RP_OML >> 22) & 3u)
#define BL0_B ((RP_OML >> 18) & 3u)
#define BL1_P ((RP_OML >> 28) & 3u)
#define BL1_A ((RP_OML >> 24) & 3u)
#define BL1_M ((RP_OML >> 20) & 3u)
#define BL1_B ((RP_OML >> 16) & 3u)

BlendValue blendValue(float3 color, float memory) {
    BlendValue v;
    v.color = color;
    v.memory = memory;
    return v;
}

#define SELECT_BLEND_COLOR(out, sel) switch (sel) { \
    case 0u: out = i.pixel; break; \
    case 1u: out = blendValue(float3(0.0, 0.0, 0.0), 1.0); break; \
    case 2u: out = blendValue(i.blendColor.rgb, 0.0); break; \
    default: out = blendValue(i.fogColor.rgb, 0.0); break; }

#define SELECT_BLEND_A(out, sel) switch (sel) { \
    case 0u: out = i.pixelAlpha; break; \
    case 1u: out = i.fogColor.a; break; \
    case 2u: out = i.shadeAlpha; break; \
    default: out = 0.0; break; }

// The memory alpha counts as full coverage.
#define SELECT_BLEND_B(out, sel, a) switch (sel) { \
    case 0u: out = 1.0 - a; break; \
    case 1u: out = 1.0; break; \
    case 2u: out = 1.0; break; \
    default: out = 0.0; break; }

BlendValue blendSum(BlendValue p, float a, BlendValue m, float b) {
    return blendValue(p.color * a + m.color * b, p.memory * a + m.memory * b);
}

// The first cycle: the only one in one-cycle mode, where it blends with force blend; in
// two-cycle mode it always blends.
BlendValue blendCycle0(BlenderInputs i) {
    BlendValue p, m;
    float a, b;
    SELECT_BLEND_COLOR(p, BL0_P)
    if (RP_CYCLE_TYPE != CycleTwo && RP_FORCE_BLEND == 0u) {
        return p;
    }
    SELECT_BLEND_COLOR(m, BL0_M)
    SELECT_BLEND_A(a, BL0_A)
    SELECT_BLEND_B(b, BL0_B, a)
    return blendSum(p, a, m, b);
}

// The second cycle of two-cycle mode: its pixel is the first cycle's result.
BlendValue blendCycle1(BlenderInputs i) {
    BlendValue p, m;
    float a, b;
    SELECT_BLEND_COLOR(p, BL1_P)
    if (RP_FORCE_BLEND == 0u) {
        return p;
    }
    SELECT_BLEND_COLOR(m, BL1_M)
    SELECT_BLEND_A(a, BL1_A)
    SELECT_BLEND_B(b, BL1_B, a)
    return blendSum(p, a, m, b);
}

#endif
