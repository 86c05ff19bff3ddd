// Blends fog over the scene by depth (the pipeline blends by the returned alpha). With
// MULTISAMPLED the depth is multisampled. Interface complete; the owner's fog model is left to it:
// for now the fog grows with view distance along the view ray, capped by the haze.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<SkyFogCB> gConstants;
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
    const float distance = gConstants.depthA / max(depth - gConstants.depthB, 0.000001);
    const float3 ray = gConstants.dirX.xyz * input.uv.x + gConstants.dirY.xyz * input.uv.y + gConstants.dirW.xyz;
    const float amount = saturate(distance * length(ray) * gConstants.fogColor.a) * gConstants.haze;
    return float4(gConstants.fogColor.rgb, amount);
}
