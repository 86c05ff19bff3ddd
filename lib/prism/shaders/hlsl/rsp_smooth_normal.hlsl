// Smoothed normals: each triangle's face normal, weighted by its vertices' colour alpha, for
// the vertices it indexes. Interface complete; the owner's smoothing is left to it: for now each
// index gets its own triangle's normal.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPSmoothNormalCB> gConstants;
StructuredBuffer<float4> srcWorldPos : register(t1);
StructuredBuffer<float4> srcCol : register(t2);
StructuredBuffer<uint> srcFaceIndices : register(t3);
RWStructuredBuffer<float4> dstWorldNorm : register(u4);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.indexCount) {
        return;
    }
    const uint index = gConstants.indexStart + id.x;
    const uint first = index - index % 3;
    const float3 a = srcWorldPos[srcFaceIndices[first]].xyz;
    const float3 b = srcWorldPos[srcFaceIndices[first + 1]].xyz;
    const float3 c = srcWorldPos[srcFaceIndices[first + 2]].xyz;
    const float3 normal = cross(b - a, c - a) * srcCol[srcFaceIndices[index]].a;
    dstWorldNorm[srcFaceIndices[index]] = float4(normal, 0.0);
}
