// Writes a filtered copy of a sampled texture: each output texel is the sampler's bilinear read
// of its centre, averaged with the four half-texel neighbours (a light smoothing of upscales).
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<TextureCB> gConstants;
Texture2D<float4> gInput : register(t1);
RWTexture2D<float4> gOutput : register(u2);
SamplerState gSampler : register(s3);

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.TextureSize)) {
        return;
    }
    const float2 uv = (float2(id.xy) + 0.5) * gConstants.TexelSize;
    const float2 half_ = gConstants.TexelSize * 0.5;
    float4 color = gInput.SampleLevel(gSampler, uv, 0.0) * 4.0;
    color += gInput.SampleLevel(gSampler, uv + float2(half_.x, 0.0), 0.0);
    color += gInput.SampleLevel(gSampler, uv - float2(half_.x, 0.0), 0.0);
    color += gInput.SampleLevel(gSampler, uv + float2(0.0, half_.y), 0.0);
    color += gInput.SampleLevel(gSampler, uv - float2(0.0, half_.y), 0.0);
    gOutput[id.xy] = color / 8.0;
}
