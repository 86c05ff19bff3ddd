// Texturing as the RDP does it, per tile: the texture coordinate is scaled by the tile's shift and
// moved to the tile's origin; each texel index is clamped to the tile's extent and then mirrored
// or wrapped within its mask; the texel comes from the texture cache's decoded image (set 1), or,
// for a tile that reaches past what TMEM can hold, straight from the raw TMEM image (set 2).
// Filtering is none, the RDP's three-point filter, or plain bilinear; a tile whose wrapping the
// sampler hardware reproduces ("native sampler") is sampled by the hardware in the plain case.
#ifndef TEXTURING_HLSLI
#define TEXTURING_HLSLI

#include "raster_common.hlsli"

SamplerState gLinearWrapWrapSampler : register(s7, space0);
SamplerState gLinearWrapMirrorSampler : register(s8, space0);
SamplerState gLinearWrapClampSampler : register(s9, space0);
SamplerState gLinearMirrorWrapSampler : register(s10, space0);
SamplerState gLinearMirrorMirrorSampler : register(s11, space0);
SamplerState gLinearMirrorClampSampler : register(s12, space0);
SamplerState gLinearClampWrapSampler : register(s13, space0);
SamplerState gLinearClampMirrorSampler : register(s14, space0);
SamplerState gLinearClampClampSampler : register(s15, space0);
SamplerState gNearestWrapWrapSampler : register(s16, space0);
SamplerState gNearestWrapMirrorSampler : register(s17, space0);
SamplerState gNearestWrapClampSampler : register(s18, space0);
SamplerState gNearestMirrorWrapSampler : register(s19, space0);
SamplerState gNearestMirrorMirrorSampler : register(s20, space0);
SamplerState gNearestMirrorClampSampler : register(s21, space0);
SamplerState gNearestClampWrapSampler : register(s22, space0);
SamplerState gNearestClampMirrorSampler : register(s23, space0);
SamplerState gNearestClampClampSampler : register(s24, space0);

static uint gTMEMIndex;
uint loadTMEMByte(uint address) {
    return gTMEM[NonUniformResourceIndex(gTMEMIndex)].Load(int2(address & 0xFFFu, 0));
}
#include "tmem.hlsli"

// GPUTile flag bits read here.
#define TileRawTMEM (1u << 3)
#define TileMipmaps (1u << 9)

// Clamp to [0, extent], then mirror (cm bit 0) or wrap within the mask.
int wrapTexel(int i, uint mask, uint cm, int extent) {
    if ((cm & 2u) != 0u) {
        i = clamp(i, 0, extent);
    }
    if (mask != 0u) {
        if ((cm & 1u) != 0u && (i & int(mask)) != 0) {
            i = ~i;
        }
        i &= int(mask) - 1;
    }
    return i;
}

float4 fetchTexel(RDPTile rt, GPUTile gt, int2 texel) {
    texel.x = wrapTexel(texel.x, rt.masks, rt.cms, int(floor(rt.lrs - rt.uls)));
    texel.y = wrapTexel(texel.y, rt.maskt, rt.cmt, int(floor(rt.lrt - rt.ult)));
    if (RP_RAW_TMEM != 0u && (gt.flags & TileRawTMEM) != 0u) {
        gTMEMIndex = gt.textureIndex;
        TMEMTile tile;
        tile.fmt = rt.fmt;
        tile.siz = rt.siz;
        tile.address = rt.address;
        tile.stride = rt.stride;
        tile.tlut = RP_TLUT;
        tile.palette = rt.palette;
        return decodeTMEMTexel(tile, uint2(texel));
    }
    // A replacement image scales the native texel; tile copies may shift and mask it.
    int2 scaled = int2(float2(texel) * float2(gt.tcScale[0], gt.tcScale[1]));
    scaled = (scaled + int2(gt.texelShift[0], gt.texelShift[1])) & int2(gt.texelMask[0], gt.texelMask[1]);
    return gTextures[NonUniformResourceIndex(gt.textureIndex)].Load(int3(scaled, 0));
}

#define SAMPLE_NATIVE(sampler) \
    return mipmaps ? gTextures[NonUniformResourceIndex(index)].Sample(sampler, uv) \
                   : gTextures[NonUniformResourceIndex(index)].SampleLevel(sampler, uv, 0.0)

float4 sampleNative(uint which, uint index, float2 uv, bool mipmaps) {
    switch (which) {
    case 1u: SAMPLE_NATIVE(gLinearWrapWrapSampler);
    case 2u: SAMPLE_NATIVE(gLinearWrapMirrorSampler);
    case 3u: SAMPLE_NATIVE(gLinearWrapClampSampler);
    case 4u: SAMPLE_NATIVE(gLinearMirrorWrapSampler);
    case 5u: SAMPLE_NATIVE(gLinearMirrorMirrorSampler);
    case 6u: SAMPLE_NATIVE(gLinearMirrorClampSampler);
    case 7u: SAMPLE_NATIVE(gLinearClampWrapSampler);
    case 8u: SAMPLE_NATIVE(gLinearClampMirrorSampler);
    default: SAMPLE_NATIVE(gLinearClampClampSampler);
    }
}

// How the draw's tiles are filtered: none in copy mode or with point sampling; otherwise the RDP's
// three-point filter, or plain bilinear when the render flags ask for it.
#define RP_FILTER_POINT (RP_CYCLE_TYPE == CycleCopy || RP_TEXTURE_FILTER == 0u)
#define RP_FILTER_BILINEAR (!RP_FILTER_POINT && RP_FILTERING_PLAIN != 0u)

// The texel colour of a tile at texture coordinate uv (texels, before the tile's shift).
float4 sampleTile(uint tileIndex, float2 uv) {
    const RDPTile rt = RDPTiles[tileIndex];
    const GPUTile gt = GPUTiles[tileIndex];
    const float2 c = uv * float2(rt.shifts, rt.shiftt) - float2(rt.uls, rt.ult);
    if (RP_FILTER_POINT) {
        return fetchTexel(rt, gt, int2(floor(c)));
    }
    if (RP_FILTER_BILINEAR && RP_NATIVE_SAMPLERS != 0u && rt.nativeSampler != 0u &&
        (RP_RAW_TMEM == 0u || (gt.flags & TileRawTMEM) == 0u)) {
        const float2 size = max(float2(gt.textureDimensions[0], gt.textureDimensions[1]), 1.0);
        return sampleNative(rt.nativeSampler, gt.textureIndex, c / size, (gt.flags & TileMipmaps) != 0u);
    }
    // Texel centres lie at half texels.
    const float2 p = c - 0.5;
    const int2 i = int2(floor(p));
    const float2 f = p - floor(p);
    const float4 t00 = fetchTexel(rt, gt, i);
    const float4 t10 = fetchTexel(rt, gt, i + int2(1, 0));
    const float4 t01 = fetchTexel(rt, gt, i + int2(0, 1));
    const float4 t11 = fetchTexel(rt, gt, i + int2(1, 1));
    if (RP_FILTER_BILINEAR) {
        return lerp(lerp(t00, t10, f.x), lerp(t01, t11, f.x), f.y);
    }
    // The RDP's three-point filter: the triangle of the square the point lies in.
    if (f.x + f.y < 1.0) {
        return t00 + f.x * (t10 - t00) + f.y * (t01 - t00);
    }
    return t11 + (1.0 - f.x) * (t01 - t11) + (1.0 - f.y) * (t10 - t11);
}

#endif
