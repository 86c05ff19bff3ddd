#pragma once
// Records the CPU fills and the shaders read, with the byte layouts the shaders fix.
#include <cstddef>
#include <cstdint>

#include "prism/render/math.hpp"

namespace Prism {

// The RDP's colours and constants of one draw (uploaded unchanged per draw).
struct RDPParams {
    float4 primColor;
    float2 primLOD; // LOD fraction, minimum level
    float2 primDepth; // z, dz
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float3 keyCenter;
    float3 keyScale;
    int32_t convertK[6] = {};
};
static_assert(sizeof(RDPParams) == 128);
static_assert(offsetof(RDPParams, envColor) == 32);
static_assert(offsetof(RDPParams, keyCenter) == 80);
static_assert(offsetof(RDPParams, convertK) == 104);

// The sampling parameters of one tile of a draw.
struct RDPTile {
    uint32_t fmt = 0;
    uint32_t siz = 0;
    uint32_t stride = 0;  // line x 8
    uint32_t address = 0; // TMEM address x 8
    uint32_t palette = 0;
    uint32_t masks = 0; // 1 << mask, 0 for no mask
    uint32_t maskt = 0;
    float shifts = 0;
    float shiftt = 0;
    float uls = 0, ult = 0, lrs = 0, lrt = 0;
    uint32_t cms = 0, cmt = 0;
    uint32_t nativeSampler = 0; // 1 to 9: wrap, mirror, clamp in s by wrap, mirror, clamp in t
};
static_assert(sizeof(RDPTile) == 64);

// The RSP records the vertex passes read per projection, fog change, light and look-at change.
struct RSPViewport {
    float3 scale;
    float3 translate;
    bool operator==(const RSPViewport&) const = default;
};
static_assert(sizeof(RSPViewport) == 24);

struct RSPFog {
    float mul = 0;
    float offset = 0;
};
static_assert(sizeof(RSPFog) == 8);

struct RSPLight {
    float3 posDir; // point light: position; directional: direction
    float3 col;    // colour / 255
    float3 colc;   // second colour / 255
    uint32_t kc = 0, kl = 0, kq = 0;
};
static_assert(sizeof(RSPLight) == 48);

struct RSPLookAt {
    float3 x;
    float3 y;
};
static_assert(sizeof(RSPLookAt) == 24);

} // namespace Prism
