// The video-interface output: the game's video image, which fills the top-left videoResolution
// part of its texture, stretched over the swap chain with the gamma applied. With PIXEL_SCALING
// the texel position is snapped so that each game pixel covers a whole number of screen pixels
// and only its edges are blended by the linear sampler.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<VideoInterfaceCB> gConstants;
Texture2D<float4> gInput : register(t1);
SamplerState gSampler : register(s2);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    float2 texel = input.uv * gConstants.videoResolution;
#if PIXEL_SCALING
    const float2 width = max(fwidth(texel), 0.00001);
    texel = floor(texel) + 0.5 + clamp((frac(texel) - 0.5) / width, -0.5, 0.5);
#endif
    const float4 color = gInput.Sample(gSampler, texel / gConstants.textureResolution);
    return float4(pow(saturate(color.rgb), gConstants.gamma), 1.0);
}
