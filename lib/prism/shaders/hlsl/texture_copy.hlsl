// Copies a texture over the target, its coordinates scaled and scrolled (wrapping around).
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<TextureCopyCB> gConstants;
Texture2D<float4> gInput : register(t1);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    uint width, height;
    gInput.GetDimensions(width, height);
    const float2 uv = frac(input.uv * gConstants.uvScale + gConstants.uvScroll);
    const int2 texel = min(int2(uv * float2(width, height)), int2(width, height) - 1);
    return gInput.Load(int3(texel, 0));
}
