// Resamples gInput to the output resolution with a Catmull-Rom bicubic filter.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<BicubicCB> gConstants;
Texture2D<float4> gInput : register(t1);
RWTexture2D<float4> gOutput : register(u2);
SamplerState gSampler : register(s3);

float4 weights(float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return float4(-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                  0.5 * t3 - 0.5 * t2);
}

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.OutputResolution)) {
        return;
    }
    const float2 inputSize = float2(gConstants.InputResolution);
    const float2 position = (float2(id.xy) + 0.5) * inputSize / float2(gConstants.OutputResolution) - 0.5;
    const float2 base = floor(position);
    const float4 wx = weights(position.x - base.x);
    const float4 wy = weights(position.y - base.y);
    float4 color = 0.0;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            const float2 uv = (base + float2(x - 1, y - 1) + 0.5) / inputSize;
            color += gInput.SampleLevel(gSampler, uv, 0.0) * wx[x] * wy[y];
        }
    }
    gOutput[id.xy] = color;
}
