// Counts the texels of an HDR image into 64 bins of log2 luminance over
// [minLuminance, minLuminance + range); bin 0 holds the texels too dark to measure.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<LuminanceHistogramCB> gConstants;
Texture2D<float4> HDRTexture : register(t1);
RWByteAddressBuffer LuminanceHistogram : register(u2);

groupshared uint gBins[64];

uint binOf(float3 color) {
    const float luminance = dot(color, float3(0.2126, 0.7152, 0.0722));
    if (luminance < 0.0001) {
        return 0;
    }
    const float position = saturate((log2(luminance) - gConstants.minLuminance) * gConstants.oneOverLuminanceRange);
    return uint(position * 62.0 + 1.0);
}

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID, uint index : SV_GroupIndex) {
    gBins[index] = 0;
    GroupMemoryBarrierWithGroupSync();
    if (id.x < gConstants.inputWidth && id.y < gConstants.inputHeight) {
        InterlockedAdd(gBins[binOf(HDRTexture.Load(int3(id.xy, 0)).rgb)], 1u);
    }
    GroupMemoryBarrierWithGroupSync();
    LuminanceHistogram.InterlockedAdd(index * 4, gBins[index]);
}
