// Decodes TMEM contents into an RGBA32 image for the texture cache. Interface complete; the N64
// formats are left to their owner: for now every texel is one 32-bit TMEM word read as RGBA8888.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<TextureDecodeCB> gConstants;
Texture1D<uint> TMEM : register(t1);
RWTexture2D<float4> RGBA32 : register(u2);

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.Resolution)) {
        return;
    }
    const uint index = (gConstants.address + id.y * gConstants.stride + id.x * 4) / 4;
    const uint word = TMEM.Load(int2(index % 1024, 0));
    RGBA32[id.xy] = float4((word >> 24) & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF) / 255.0;
}
