// World-space positions, normals and velocities of the vertices for the added effects, one
// thread a vertex: the position (moved back along its delta by the part of the game frame not yet
// reached) through the world transforms at the current and previous weights, and the normal
// through the inverse transpose. Matrices are read as four rows (row vectors times the matrix).
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPWorldCB> gConstants;
Buffer<float> srcPos : register(t1);
Buffer<float> srcVel : register(t2);
Buffer<int> srcNorm : register(t3);
Buffer<uint> srcIndices : register(t4);
StructuredBuffer<float4> worldMats : register(t5);
StructuredBuffer<float4> invTWorldMats : register(t6);
StructuredBuffer<float4> prevWorldMats : register(t7);
RWStructuredBuffer<float4> dstPos : register(u8);
RWStructuredBuffer<float4> dstNorm : register(u9);
RWStructuredBuffer<float4> dstVel : register(u10);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id.x;
    const uint m = srcIndices[v] * 4;
    const float back = 1.0 - gConstants.curFrameWeight;
    const float3 p = float3(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2]) -
                     float3(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2]) * back;
    const float4 current = p.x * worldMats[m] + p.y * worldMats[m + 1] + p.z * worldMats[m + 2] + worldMats[m + 3];
    const float4 previous =
        p.x * prevWorldMats[m] + p.y * prevWorldMats[m + 1] + p.z * prevWorldMats[m + 2] + prevWorldMats[m + 3];
    const float3 n = float3(srcNorm[v * 4], srcNorm[v * 4 + 1], srcNorm[v * 4 + 2]);
    const float3 turned = n.x * invTWorldMats[m].xyz + n.y * invTWorldMats[m + 1].xyz + n.z * invTWorldMats[m + 2].xyz;
    const float length2 = dot(turned, turned);
    dstPos[v] = current;
    dstNorm[v] = float4(length2 > 0.0 ? turned * rsqrt(length2) : float3(0.0, 0.0, 0.0), 0.0);
    dstVel[v] = current - previous;
}
