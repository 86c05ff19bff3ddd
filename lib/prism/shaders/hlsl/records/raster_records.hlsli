// The records the raster shaders read. The C++ side declares them once in
// prism/render/shader_records.hpp; the shader tests check these offsets against it. Members that
// the C++ side packs tighter than the shader layouts would (three-float vectors, two-float
// vectors in 52-byte records) are declared as float arrays here.
#ifndef RASTER_RECORDS_HLSLI
#define RASTER_RECORDS_HLSLI

// A draw's combiner and other-mode words and its render flags (20 bytes).
struct RenderParams {
    uint ccL;
    uint ccH;
    uint omL;
    uint omH;
    uint flags;
};

// The RDP's colours and constants of one draw (128 bytes).
struct RDPParams {
    float4 primColor;
    float2 primLOD;   // LOD fraction, minimum level
    float2 primDepth; // z, dz
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float keyCenter[3];
    float keyScale[3];
    int convertK[6];
};

// The sampling parameters of one tile of a draw (64 bytes).
struct RDPTile {
    uint fmt;
    uint siz;
    uint stride;  // bytes per TMEM row
    uint address; // TMEM bytes
    uint palette;
    uint masks;   // 1 << mask, 0 without a mask
    uint maskt;
    float shifts; // multiplier of the tile's shift
    float shiftt;
    float uls;    // texels
    float ult;
    float lrs;
    float lrt;
    uint cms;     // bit 0 mirror, bit 1 clamp
    uint cmt;
    uint nativeSampler; // 1 to 9: wrap, mirror, clamp in s by wrap, mirror, clamp in t; 0 none
};

// How a draw samples the texture the cache holds for one tile (52 bytes).
struct GPUTile {
    float ulScale[2];
    float tcScale[2];
    uint texelShift[2];
    uint texelMask[2];
    uint textureIndex;
    float textureDimensions[3]; // width, height, mip levels
    uint flags;
};

// Per draw instruction: where the draw's records start (20 bytes).
struct RenderIndices {
    uint instanceIndex;
    uint faceIndicesStart;
    uint rdpTileIndex;
    uint rdpTileCount;
    uint highlightColor;
};

struct FrameParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
};

// The push constants of every raster draw (48 bytes).
struct RasterParams {
    uint renderIndex;
    uint padding0;
    uint padding1;
    uint padding2;
    float2 screenScale;
    float2 screenOffset;
    float4 particleLight;
};

struct FramebufferParams {
    float2 resolution;      // native pixels
    float2 resolutionScale;
    float horizontalMisalignment;
};

#endif
