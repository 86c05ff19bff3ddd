// Composites the accumulated car light and its glow into the scene. SCENE_ONLY is the variant
// that only copies the scene back; PER_SAMPLE runs per sample of a multisampled scene and depth.
// Interface complete; the owner's composite curve is left to it.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

#if PER_SAMPLE
Texture2DMS<float4> gScene : register(t1);
#else
Texture2D<float4> gScene : register(t1);
#endif
#if !SCENE_ONLY
[[vk::push_constant]] ConstantBuffer<CarLightCompositeCB> gConstants;
Texture2D<float4> gLight : register(t2);
Texture2D<float4> gGlow : register(t3);
#if PER_SAMPLE
Texture2DMS<float> gDepth : register(t4);
#else
Texture2D<float> gDepth : register(t4);
#endif
#endif

#if PER_SAMPLE
float4 PSMain(FullScreenVertex input, uint sampleIndex : SV_SampleIndex) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
    const float4 scene = gScene.Load(texel, sampleIndex);
#else
float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
    const float4 scene = gScene.Load(int3(texel, 0));
#endif
#if SCENE_ONLY
    return scene;
#else
#if PER_SAMPLE
    const float depth = gDepth.Load(texel, sampleIndex);
#else
    const float depth = gDepth.Load(int3(texel, 0));
#endif
    const float3 light = gLight.Load(int3(texel, 0)).rgb * gConstants.invLevel;
    const float3 albedo = max(scene.rgb, gConstants.albedoFloor);
    const float3 lit = albedo * light / (1.0 + light / max(gConstants.knee, 0.0001));
    const float far = depth * gConstants.depthA >= gConstants.depthB ? 0.0 : 1.0;
    return float4(scene.rgb + lit * far + gGlow.Load(int3(texel, 0)).rgb, scene.a);
#endif
}
