// Fog over the scene by distance, drawn after the sky (the pipeline blends the returned colour by
// its alpha and keeps the target's alpha). The stored depth d of a pixel is depthA + depthB / w,
// so the pixel's clip w is depthB / (d - depthA); dirX x px + dirY x py + dirW is the world
// direction through output pixel (px, py) at w = 1, so the pixel lies w times its length from
// the eye. The fog thickens with that distance: haze is its density per FogDistance world units.
// Pixels nothing was drawn on (the cleared far depth, or a depth past the projection's far end)
// keep the sky. With MULTISAMPLED the depth is multisampled and sample 0 is read.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<SkyFogCB> gConstants;
#if MULTISAMPLED
Texture2DMS<float> gDepth : register(t1);
#else
Texture2D<float> gDepth : register(t1);
#endif

static const float FogDistance = 4096.0;

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
#if MULTISAMPLED
    const float depth = gDepth.Load(texel, 0);
#else
    const float depth = gDepth.Load(int3(texel, 0));
#endif
    const float w = gConstants.depthB / (depth - gConstants.depthA);
    if (depth >= 1.0 || !(w > 0.0) || isinf(w)) {
        discard;
    }
    const float2 pixel = input.position.xy;
    const float3 ray = gConstants.dirX.xyz * pixel.x + gConstants.dirY.xyz * pixel.y + gConstants.dirW.xyz;
    const float distance = w * length(ray);
    const float amount = 1.0 - exp(-max(gConstants.haze, 0.0) * distance / FogDistance);
    return float4(gConstants.fogColor.rgb, saturate(amount));
}
