// Screen-space ambient occlusion from depth into a two-channel image (occlusion, weight). With
// MULTISAMPLED the depth is read from sample 0 of a multisampled image. Interface complete; the
// owner's estimator is left to it: for now eight taps on a ring of `radius` pixels.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<AmbientOcclusionCB> gConstants;
#if MULTISAMPLED
Texture2DMS<float> gDepth : register(t1);
float depthAt(int2 texel) { return gDepth.Load(texel, 0); }
#else
Texture2D<float> gDepth : register(t1);
float depthAt(int2 texel) { return gDepth.Load(int3(texel, 0)); }
#endif

float viewDepth(float depth) { return gConstants.depthA / max(depth - gConstants.depthB, 0.000001); }

float2 PSMain(FullScreenVertex input) : SV_Target0 {
    const int2 texel = int2(input.position.xy);
    const float centre = viewDepth(depthAt(texel));
    float occlusion = 0.0;
    for (int i = 0; i < 8; i++) {
        const float angle = float(i) * 0.785398;
        const int2 tap = texel + int2(float2(cos(angle), sin(angle)) * gConstants.radius * gConstants.focal / max(centre, 0.0001));
        occlusion += saturate((centre - viewDepth(depthAt(tap))) / max(gConstants.radius, 0.0001));
    }
    const float fade = saturate((gConstants.fadeEnd - centre) / max(gConstants.fadeEnd - gConstants.fadeStart, 0.0001));
    return float2(1.0 - occlusion / 8.0 * gConstants.strength * fade, 1.0);
}
