// Encodes a render target into RDRAM words for the game to read: colour (COLOR), depth (DEPTH)
// or multisampled depth (DEPTH_MS). Interface complete; the N64 encodings and the dither are left
// to their owner: for now colour is written as RGBA8888 and depth as 16-bit values in the high
// half of each word.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbCommonCB> gConstants;
RWBuffer<uint> gOutput : register(u1);
#if DEPTH_MS
Texture2DMS<float> gInput : register(t0, space1);
#elif DEPTH
Texture2D<float> gInput : register(t0, space1);
#else
Texture2D<float4> gInput : register(t0, space1);
#endif

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution)) {
        return;
    }
    const int2 texel = int2(id.xy);
#if DEPTH_MS
    const uint word = uint(saturate(gInput.Load(texel, 0)) * 65535.0) << 16;
#elif DEPTH
    const uint word = uint(saturate(gInput.Load(int3(texel, 0))) * 65535.0) << 16;
#else
    const uint4 channels = uint4(saturate(gInput.Load(int3(texel, 0))) * 255.0);
    const uint word = (channels.r << 24) | (channels.g << 16) | (channels.b << 8) | channels.a;
#endif
    gOutput[(gConstants.offset.y + id.y) * gConstants.resolution.x + gConstants.offset.x + id.x] = word;
}
