// Multiplies the occlusion image into the scene (the pipeline's blend multiplies the target by
// this colour). With MULTISAMPLED the depth is multisampled. Interface complete; the owner's
// depth-aware upsampling is left to it: for now the occlusion is taken where the depth is not the
// far plane.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<AmbientOcclusionCB> gConstants;
Texture2D<float2> gOcclusion : register(t1);
#if MULTISAMPLED
Texture2DMS<float> gDepth : register(t2);
#else
Texture2D<float> gDepth : register(t2);
#endif

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
#if MULTISAMPLED
    const float depth = gDepth.Load(texel, 0);
#else
    const float depth = gDepth.Load(int3(texel, 0));
#endif
    const float occlusion = depth < 1.0 ? gOcclusion.Load(int3(texel, 0)).x : 1.0;
    return float4(occlusion.xxx, 1.0);
}
