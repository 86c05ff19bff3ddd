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

// A draw's combine and other-mode words and its render flags: the key of its specialised raster
// shader. Flag bits are listed with the end of frame that builds them.
struct RenderParams {
    uint32_t ccL = 0, ccH = 0;
    uint32_t omL = 0, omH = 0;
    uint32_t flags = 0;
    bool operator==(const RenderParams&) const = default;
};
static_assert(sizeof(RenderParams) == 20);

// How a draw samples one texture slot; filled on the render thread once the slot's texture is
// resolved.
struct GPUTile {
    float2 ulScale;
    float2 tcScale;
    uint32_t texelShift[2] = {};
    uint32_t texelMask[2] = {};
    uint32_t textureIndex = 0;
    float textureDimensions[3] = {};
    uint32_t flags = 0;
};
static_assert(sizeof(GPUTile) == 52);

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

// The records of the frame's raster draws (filled by the frame recorder).
// Per draw instruction: where its records start.
struct RenderIndices {
    uint32_t instanceIndex = 0;
    uint32_t faceIndicesStart = 0;
    uint32_t rdpTileIndex = 0;
    uint32_t rdpTileCount = 0;
    uint32_t highlightColor = 0;
};
static_assert(sizeof(RenderIndices) == 20);

struct FrameParams {
    uint32_t frameCount = 0;
    uint32_t viewUbershaders = 0;
    float ditherNoiseStrength = 1.0f;
};
static_assert(sizeof(FrameParams) == 12);

// The push constants of every raster draw.
struct RasterParams {
    uint32_t renderIndex = 0;
    uint32_t padding[3] = {};
    float2 screenScale{1.0f, 1.0f};
    float2 screenOffset;
    float4 particleLight;
};
static_assert(sizeof(RasterParams) == 48);
static_assert(offsetof(RasterParams, screenScale) == 16);
static_assert(offsetof(RasterParams, particleLight) == 32);

// A framebuffer pair's constants.
struct FramebufferParams {
    float2 resolution; // native pixels
    float2 resolutionScale;
    float horizontalMisalignment = 0;
};
static_assert(sizeof(FramebufferParams) == 20);

} // namespace Prism
