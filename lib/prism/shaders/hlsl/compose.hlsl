// Combines the shading images: diffuse lit by direct and indirect light, plus reflection and
// refraction, under the transparent layer.
#include "common/fullscreen.hlsli"

SamplerState gSampler : register(s0);
Texture2D<float4> gDiffuse : register(t2);
Texture2D<float4> gDirectLight : register(t3);
Texture2D<float4> gIndirectLight : register(t4);
Texture2D<float4> gReflection : register(t5);
Texture2D<float4> gRefraction : register(t6);
Texture2D<float4> gTransparent : register(t7);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const float4 diffuse = gDiffuse.SampleLevel(gSampler, input.uv, 0.0);
    const float3 light = gDirectLight.SampleLevel(gSampler, input.uv, 0.0).rgb +
                         gIndirectLight.SampleLevel(gSampler, input.uv, 0.0).rgb;
    const float3 opaque = diffuse.rgb * light + gReflection.SampleLevel(gSampler, input.uv, 0.0).rgb +
                          gRefraction.SampleLevel(gSampler, input.uv, 0.0).rgb;
    const float4 transparent = gTransparent.SampleLevel(gSampler, input.uv, 0.0);
    return float4(lerp(opaque, transparent.rgb, transparent.a), diffuse.a);
}
