// A multisampled texture resolved while it is copied: the samples of each texel are averaged.
// The coordinates are scaled and scrolled as in textureCopy.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<TextureCopyCB> gConstants;
Texture2DMS<float4, SAMPLES> gInput : register(t1);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    uint width, height, samples;
    gInput.GetDimensions(width, height, samples);
    const float2 uv = frac(input.uv * gConstants.uvScale + gConstants.uvScroll);
    const int2 texel = min(int2(uv * float2(width, height)), int2(width, height) - 1);
    float4 sum = 0.0;
    for (int s = 0; s < SAMPLES; s++) {
        sum += gInput.Load(texel, s);
    }
    return sum / float(SAMPLES);
}
