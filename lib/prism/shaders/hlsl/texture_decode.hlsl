// Decodes the texels of one tile in TMEM into an RGBA image for the texture cache, one mip level
// per dispatch: level 0 texel by texel, level l as the average of the 2^l x 2^l level-0 texels it
// covers (the console keeps no mip chain for one tile, so the chain is made from level 0).
#include "records/fixed_pipeline_records.hlsli"
#include "tmem.hlsli"

[[vk::push_constant]] ConstantBuffer<TextureDecodeCB> gConstants;
Texture1D<uint> TMEM : register(t1);
RWTexture2D<float4> RGBA32 : register(u2);

uint loadTMEMByte(uint address) {
    return TMEM.Load(int2(address & 0xFFFu, 0));
}

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.Resolution)) {
        return;
    }
    TMEMTile tile;
    tile.fmt = gConstants.fmt;
    tile.siz = gConstants.siz;
    tile.address = gConstants.address;
    tile.stride = gConstants.stride;
    tile.tlut = gConstants.tlut;
    tile.palette = gConstants.palette;
    const uint size = 1u << gConstants.mipLevel;
    float4 sum = 0.0;
    for (uint y = 0; y < size; y++) {
        for (uint x = 0; x < size; x++) {
            sum += decodeTMEMTexel(tile, (id.xy << gConstants.mipLevel) + uint2(x, y));
        }
    }
    RGBA32[id.xy] = sum / float(size * size);
}
