#pragma once
// A draw call: one run of primitives that share all render state, as the interpreter closes it
// into a framebuffer pair's projection; and the tile records of the frame that draws sample.
#include <cstdint>

#include "prism/render/fixed_point.hpp"
#include "prism/render/shader_records.hpp"

namespace Prism {

// One RDP tile descriptor, as G_SETTILE and G_SETTILESIZE fill it.
struct TileDescriptor {
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t line = 0; // TMEM row pitch in 64-bit words
    uint16_t tmem = 0; // start in 64-bit words
    uint8_t palette = 0;
    uint8_t cms = 0, cmt = 0;
    uint8_t masks = 0, maskt = 0;
    uint8_t shifts = 0, shiftt = 0;
    uint16_t uls = 0, ult = 0, lrs = 0, lrt = 0; // 10.2 fixed point (lrt: dxt of a block load)
};

// The texture image of a load: where the texels come from.
struct TextureImage {
    uint32_t address = 0; // game memory, after the address masking
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0; // pixels
};

enum LoadType : uint32_t { LoadTile = 0, LoadBlock = 1, LoadTLUT = 2 };

// One texture load as the frame recorded it, replayed into TMEM before the draws that follow it.
struct LoadOperation {
    uint32_t type = LoadTile;
    TileDescriptor tile;   // the target tile after the command's coordinates were stored into it
    TextureImage texture;  // the texture image in force
    uint8_t tileIndex = 0;
    uint16_t uls = 0, ult = 0, lrs = 0, lrt = 0; // as the command carries them (a block: dxt last)
};

// A draw's material for the renderer's own lighting, from the defaults and the material presets
// that match the draw.
struct Material {
    float rspLightDiffuseMix = 0;
    float ignoreNormalFactor = 0;
    float uvDetailScale = 1.0f;
    float reflectionFactor = 0;
    float reflectionFresnelFactor = 1.0f;
    float roughnessFactor = 0;
    float refractionFactor = 0;
    float shadowCatcherFactor = 0;
    float3 specularColor{0.5f, 0.5f, 0.5f};
    float specularExponent = 5.0f;
    float solidAlphaMultiplier = 1.0f;
    float shadowAlphaMultiplier = 1.0f;
    float depthOrderBias = 0;
    float depthDecalBias = 0;
    float shadowRayBias = 1.0f;
    float3 selfLight;
    uint32_t lightGroupMaskBits = 0xFFFFFFFFu;
    float4 diffuseColorMix;
    uint32_t enabledAttributes = 0;
};

// One tile of a draw in the frame's tile list.
struct DrawCallTile {
    TileDescriptor descriptor;
    uint64_t texture = 0; // hash of the sampled TMEM bytes, or the id of a framebuffer tile copy
    uint16_t sampleWidth = 0, sampleHeight = 0;
    uint32_t texelsPerLine = 0;
    uint32_t tlutMode = 0; // other mode H bits 14 and 15
    FixedPointRect sampledRect; // null until the end of frame
    uint8_t framebufferSync = 0;
    uint8_t framebufferTile = 0;
    uint16_t framebufferTileWidth = 0, framebufferTileHeight = 0;
    uint8_t framebufferTileFlags[3] = {}; // 0: needs converting (or a palette), 2: drawn this frame
    uint8_t framebufferSiz = 0, framebufferFormat = 0; // of the framebuffer the tile copy reads
    uint8_t tmemOverflow = 0;
    uint8_t used = 0;
};

// Vertex-test marks of a draw.
enum : uint8_t { VertexTestNone = 0, VertexTestBegin = 1, VertexTestEnd = 2 };

struct DrawCall {
    uint32_t drawIndex = 0;
    uint16_t minWorldIndex = 0xFFFF; // transform range of the draw's vertices
    uint16_t maxWorldIndex = 0;
    int32_t triangleCount = 0;
    FixedPointRect rect;           // of a rectangle draw
    int16_t rectDsdx = 0, rectDtdy = 0;
    int16_t rectLeftOrigin = 0x800, rectRightOrigin = 0x800;
    FixedPointRect scissor;
    int16_t scissorLeftOrigin = 0x800, scissorRightOrigin = 0x800;
    uint64_t combine = 0;   // first command word in the low half
    uint64_t otherMode = 0; // other mode L in the low half, H in the high half
    RDPParams rdpParams;
    uint32_t fillColor = 0;
    uint32_t tileIndex = 0;
    uint32_t tileCount = 0;
    int32_t loadStart = 0;
    int32_t loadCount = 0;
    uint8_t rectExtendedValue = 0;
    uint8_t scissorMode = 0;
    uint8_t textureOn = 0;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t noNearClipping = 0;
    uint32_t geometryMode = 0;
    uint32_t objRenderMode = 0;
    uint32_t cullBothMask = 0;
    uint32_t shadingSmoothMask = 0;
    uint8_t vertexTestMode = VertexTestNone;
    uint32_t vertexTestIndex = 0;
    uint32_t extendedDrawFlags = 0;
    uint32_t extendedDrawValue = 0;
    uint32_t extendedDrawValue16 = 0;
    uint32_t changeBits = 0;
    Material material;

    // Filled by the end of frame.
    RenderParams renderParams;
    uint32_t indexStart = 0;     // outside face-index projections
    uint32_t faceIndexStart = 0; // in face-index projections
    uint32_t highlightColor = 0; // 0: none
    uint8_t interpolationEnabled = 1;

    uint32_t otherModeL() const { return uint32_t(otherMode); }
    uint32_t otherModeH() const { return uint32_t(otherMode >> 32); }
};

} // namespace Prism
