// Turns a car's screen positions into draw positions and cube-face positions for its cube-map
// reflection. Interface complete; the owner's projection is left to it: for now positions are
// unprojected through invClip and written to both outputs.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<CarReflectionCB> gConstants;
StructuredBuffer<float4> srcScreenPos : register(t1);
RWStructuredBuffer<float4> dstPos : register(u2);
RWStructuredBuffer<float4> dstCubePos : register(u3);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.vertexCount) {
        return;
    }
    const float4 screen = srcScreenPos[id.x];
    const float3 ndc = (screen.xyz - gConstants.viewportTranslate) / gConstants.viewportScale;
    const float4 clip = float4(ndc * screen.w, screen.w);
    const float3 view = float3(dot(gConstants.invClip[0], clip), dot(gConstants.invClip[1], clip),
                               dot(gConstants.invClip[2], clip));
    dstPos[id.x] = float4(view * gConstants.mirror, 1.0);
    if (gConstants.writeFaces != 0) {
        dstCubePos[id.x] = float4(view / max(gConstants.nearDistances, 0.0001), 1.0) *
                           float4(gConstants.resolution, 1.0, 1.0);
    }
}
