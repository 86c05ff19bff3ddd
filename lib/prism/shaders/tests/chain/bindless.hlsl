// A bindless texture array indexed per pixel, and a storage image of unknown format.
#include "nonuniform.hlsli"

Texture2D gTextures[] : register(t0, space1);
SamplerState gSampler : register(s1);
[[vk::image_format("unknown")]] RWTexture2D<float4> gOutput : register(u2);

float4 PSMain(float4 position : SV_Position, nointerpolation uint index : TEXCOORD0) : SV_Target0 {
    const float4 color = gTextures[NonUniformResourceIndex(index)].Sample(gSampler, position.xy);
    gOutput[uint2(position.xy)] = color;
    return color;
}
