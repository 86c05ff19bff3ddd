// World-space positions, normals and velocities of the vertices, interpolated between frames.
// Interface complete; the owner's exact maths is left to it.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPWorldCB> gConstants;
Buffer<float4> srcPos : register(t1);
Buffer<float4> srcVel : register(t2);
Buffer<float4> srcNorm : register(t3);
Buffer<uint> srcIndices : register(t4);
StructuredBuffer<float4x4> worldMats : register(t5);
StructuredBuffer<float4x4> invTWorldMats : register(t6);
StructuredBuffer<float4x4> prevWorldMats : register(t7);
RWStructuredBuffer<float4> dstPos : register(u8);
RWStructuredBuffer<float4> dstNorm : register(u9);
RWStructuredBuffer<float4> dstVel : register(u10);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id.x;
    const uint matrixIndex = srcIndices[v];
    const float4 position = float4((srcPos[v] - srcVel[v] * gConstants.prevFrameWeight).xyz, 1.0);
    const float4 current = mul(position, worldMats[matrixIndex]);
    const float4 previous = mul(position, prevWorldMats[matrixIndex]);
    dstPos[v] = current;
    dstNorm[v] = float4(normalize(mul(float4(srcNorm[v].xyz, 0.0), invTWorldMats[matrixIndex]).xyz + 0.0001), 0.0);
    dstVel[v] = (current - previous) * gConstants.curFrameWeight;
}
