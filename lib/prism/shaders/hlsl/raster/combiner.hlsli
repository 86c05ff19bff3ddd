// The RDP's colour combiner: per cycle, colour = (A - B) x C + D and alpha likewise, with the
// inputs chosen by the combine words (ccL holds the command's first word, ccH its second). Each
// cycle is its own function with its selectors written inline, so that a specialised shader keeps
// only the inputs it reads.
#ifndef COMBINER_HLSLI
#define COMBINER_HLSLI

#include "raster_common.hlsli"

struct CombinerInputs {
    float4 combined;
    float4 texel0;
    float4 texel1;
    float4 prim;
    float4 shade;
    float4 env;
    float3 keyCenter;
    float3 keyScale;
    float noise;
    float lodFraction;
    float primLodFraction;
    float k4;
    float k5;
};

// Selector fields: cycle 0 is the first cycle, cycle 1 the second (the only one in one-cycle mode).
#define CC0_COLOR_A ((RP_CCL >> 20) & 15u)
#define CC0_COLOR_B ((RP_CCH >> 28) & 15u)
#define CC0_COLOR_C ((RP_CCL >> 15) & 31u)
#define CC0_COLOR_D ((RP_CCH >> 15) & 7u)
#define CC0_ALPHA_A ((RP_CCL >> 12) & 7u)
#define CC0_ALPHA_B ((RP_CCH >> 12) & 7u)
#define CC0_ALPHA_C ((RP_CCL >> 9) & 7u)
#define CC0_ALPHA_D ((RP_CCH >> 9) & 7u)
#define CC1_COLOR_A ((RP_CCL >> 5) & 15u)
#define CC1_COLOR_B ((RP_CCH >> 24) & 15u)
#define CC1_COLOR_C (RP_CCL & 31u)
#define CC1_COLOR_D ((RP_CCH >> 6) & 7u)
#define CC1_ALPHA_A ((RP_CCH >> 21) & 7u)
#define CC1_ALPHA_B ((RP_CCH >> 3) & 7u)
#define CC1_ALPHA_C ((RP_CCH >> 18) & 7u)
#define CC1_ALPHA_D (RP_CCH & 7u)

#define SELECT_COLOR_A(out, sel) switch (sel) { \
    case 0u: out = i.combined.rgb; break; \
    case 1u: out = i.texel0.rgb; break; \
    case 2u: out = i.texel1.rgb; break; \
    case 3u: out = i.prim.rgb; break; \
    case 4u: out = i.shade.rgb; break; \
    case 5u: out = i.env.rgb; break; \
    case 6u: out = float3(1.0, 1.0, 1.0); break; \
    case 7u: out = float3(i.noise, i.noise, i.noise); break; \
    default: out = float3(0.0, 0.0, 0.0); break; }

#define SELECT_COLOR_B(out, sel) switch (sel) { \
    case 0u: out = i.combined.rgb; break; \
    case 1u: out = i.texel0.rgb; break; \
    case 2u: out = i.texel1.rgb; break; \
    case 3u: out = i.prim.rgb; break; \
    case 4u: out = i.shade.rgb; break; \
    case 5u: out = i.env.rgb; break; \
    case 6u: out = i.keyCenter; break; \
    case 7u: out = float3(i.k4, i.k4, i.k4); break; \
    default: out = float3(0.0, 0.0, 0.0); break; }

#define SELECT_COLOR_C(out, sel) switch (sel) { \
    case 0u: out = i.combined.rgb; break; \
    case 1u: out = i.texel0.rgb; break; \
    case 2u: out = i.texel1.rgb; break; \
    case 3u: out = i.prim.rgb; break; \
    case 4u: out = i.shade.rgb; break; \
    case 5u: out = i.env.rgb; break; \
    case 6u: out = i.keyScale; break; \
    case 7u: out = float3(i.combined.a, i.combined.a, i.combined.a); break; \
    case 8u: out = float3(i.texel0.a, i.texel0.a, i.texel0.a); break; \
    case 9u: out = float3(i.texel1.a, i.texel1.a, i.texel1.a); break; \
    case 10u: out = float3(i.prim.a, i.prim.a, i.prim.a); break; \
    case 11u: out = float3(i.shade.a, i.shade.a, i.shade.a); break; \
    case 12u: out = float3(i.env.a, i.env.a, i.env.a); break; \
    case 13u: out = float3(i.lodFraction, i.lodFraction, i.lodFraction); break; \
    case 14u: out = float3(i.primLodFraction, i.primLodFraction, i.primLodFraction); break; \
    case 15u: out = float3(i.k5, i.k5, i.k5); break; \
    default: out = float3(0.0, 0.0, 0.0); break; }

#define SELECT_COLOR_D(out, sel) switch (sel) { \
    case 0u: out = i.combined.rgb; break; \
    case 1u: out = i.texel0.rgb; break; \
    case 2u: out = i.texel1.rgb; break; \
    case 3u: out = i.prim.rgb; break; \
    case 4u: out = i.shade.rgb; break; \
    case 5u: out = i.env.rgb; break; \
    case 6u: out = float3(1.0, 1.0, 1.0); break; \
    default: out = float3(0.0, 0.0, 0.0); break; }

// Alpha A, B and D.
#define SELECT_ALPHA(out, sel) switch (sel) { \
    case 0u: out = i.combined.a; break; \
    case 1u: out = i.texel0.a; break; \
    case 2u: out = i.texel1.a; break; \
    case 3u: out = i.prim.a; break; \
    case 4u: out = i.shade.a; break; \
    case 5u: out = i.env.a; break; \
    case 6u: out = 1.0; break; \
    default: out = 0.0; break; }

#define SELECT_ALPHA_C(out, sel) switch (sel) { \
    case 0u: out = i.lodFraction; break; \
    case 1u: out = i.texel0.a; break; \
    case 2u: out = i.texel1.a; break; \
    case 3u: out = i.prim.a; break; \
    case 4u: out = i.shade.a; break; \
    case 5u: out = i.env.a; break; \
    case 6u: out = i.primLodFraction; break; \
    default: out = 0.0; break; }

// Each cycle's result is clamped to 0 to 1 before it goes on.
float4 combineCycle0(CombinerInputs i) {
    float3 a, b, c, d;
    float aa, ab, ac, ad;
    SELECT_COLOR_A(a, CC0_COLOR_A)
    SELECT_COLOR_B(b, CC0_COLOR_B)
    SELECT_COLOR_C(c, CC0_COLOR_C)
    SELECT_COLOR_D(d, CC0_COLOR_D)
    SELECT_ALPHA(aa, CC0_ALPHA_A)
    SELECT_ALPHA(ab, CC0_ALPHA_B)
    SELECT_ALPHA_C(ac, CC0_ALPHA_C)
    SELECT_ALPHA(ad, CC0_ALPHA_D)
    return saturate(float4((a - b) * c + d, (aa - ab) * ac + ad));
}

float4 combineCycle1(CombinerInputs i) {
    float3 a, b, c, d;
    float aa, ab, ac, ad;
    SELECT_COLOR_A(a, CC1_COLOR_A)
    SELECT_COLOR_B(b, CC1_COLOR_B)
    SELECT_COLOR_C(c, CC1_COLOR_C)
    SELECT_COLOR_D(d, CC1_COLOR_D)
    SELECT_ALPHA(aa, CC1_ALPHA_A)
    SELECT_ALPHA(ab, CC1_ALPHA_B)
    SELECT_ALPHA_C(ac, CC1_ALPHA_C)
    SELECT_ALPHA(ad, CC1_ALPHA_D)
    return saturate(float4((a - b) * c + d, (aa - ab) * ac + ad));
}

#endif
