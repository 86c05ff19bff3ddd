// Averages the luminance histogram (ignoring the black bin) and moves the adapted luminance in
// LuminanceOutput towards it, with time constant tau.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<HistogramAverageCB> gConstants;
ByteAddressBuffer LuminanceHistogram : register(t1);
RWTexture2D<float> LuminanceOutput : register(u2);

groupshared float gWeighted[64];

[numthreads(8, 8, 1)]
void CSMain(uint index : SV_GroupIndex) {
    const float count = float(LuminanceHistogram.Load(index * 4));
    gWeighted[index] = count * float(index);
    GroupMemoryBarrierWithGroupSync();
    for (uint stride = 32; stride > 0; stride >>= 1) {
        if (index < stride) {
            gWeighted[index] += gWeighted[index + stride];
        }
        GroupMemoryBarrierWithGroupSync();
    }
    if (index == 0) {
        const float black = float(LuminanceHistogram.Load(0));
        const float measured = max(float(gConstants.pixelCount) - black, 1.0);
        const float bin = gWeighted[0] / measured - 1.0;
        const float target = exp2(bin / 62.0 * gConstants.luminanceRange + gConstants.minLuminance);
        const float previous = LuminanceOutput[uint2(0, 0)];
        const float adapt = 1.0 - exp(-gConstants.timeDelta * gConstants.tau);
        LuminanceOutput[uint2(0, 0)] = previous + (target - previous) * adapt;
    }
}
