// Accumulates car lamp light into a half-float image (the pipeline adds it). The pass chooses
// between variant A (a lamp's cone: head lamps) and B (VARIANT_B, a point glow: tail and brake
// lamps); MULTISAMPLED reads a multisampled depth. Interface complete; the owner's light model is
// left to it.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<CarLightCB> gConstants;
#if MULTISAMPLED
Texture2DMS<float> gDepth : register(t1);
#else
Texture2D<float> gDepth : register(t1);
#endif

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
#if MULTISAMPLED
    const float depth = gDepth.Load(texel, 0);
#else
    const float depth = gDepth.Load(int3(texel, 0));
#endif
    const float3 ray = gConstants.dirX.xyz * input.uv.x + gConstants.dirY.xyz * input.uv.y + gConstants.dirW.xyz;
    const float3 surface = ray * (gConstants.screen.x / max(depth - gConstants.screen.y, 0.000001));
    const float3 toSurface = surface - gConstants.light.xyz;
    const float distance = max(length(toSurface), 0.0001);
    float intensity = saturate(1.0 - distance / max(gConstants.light.w, 0.0001));
#if VARIANT_B
    intensity *= intensity * saturate(dot(gConstants.up.xyz, gConstants.up.xyz));
#else
    intensity *= saturate(dot(toSurface / distance, gConstants.direction.xyz) - gConstants.direction.w);
#endif
    return float4(gConstants.color.rgb * intensity, intensity * gConstants.color.a);
}
