// Tone mapping from the adapted luminance, with motion blur along the motion image.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

ConstantBuffer<RaytracingParams> RtParams : register(b0);
Texture2D<float4> gInput : register(t1);
Texture2D<float2> gFlow : register(t2);
Texture2D<float> gLumaAvg : register(t3);
SamplerState gSampler : register(s4);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const float2 flow = gFlow.SampleLevel(gSampler, input.uv, 0.0) * RtParams.motionBlurStrength;
    const uint taps = clamp(RtParams.motionBlurSamples, 1u, 16u);
    float3 color = 0.0;
    for (uint i = 0; i < taps; i++) {
        const float t = taps > 1 ? float(i) / float(taps - 1) - 0.5 : 0.0;
        color += gInput.SampleLevel(gSampler, input.uv + flow * t, 0.0).rgb;
    }
    color /= float(taps);

    const float average = max(gLumaAvg.SampleLevel(gSampler, float2(0.5, 0.5), 0.0), 0.0001);
    color *= RtParams.tonemapExposure / average;
    const float white = max(RtParams.tonemapWhite, 0.0001);
    color = color * (1.0 + color / (white * white)) / (1.0 + color);
    color = max(color - RtParams.tonemapBlack, 0.0) / max(1.0 - RtParams.tonemapBlack, 0.0001);
    return float4(color, 1.0);
}
