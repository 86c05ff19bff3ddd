// The RSP's vertex work on the GPU: transforms interpolated between frames, lighting, fog and
// texture coordinates into draw-ready buffers. Interface complete; the RSP's exact maths is left
// to its owner: for now a plain transform with directional lights and linear fog.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPProcessCB> gConstants;
Buffer<float4> srcPos : register(t1);
Buffer<float4> srcVel : register(t2);
Buffer<float2> srcTc : register(t3);
Buffer<float2> srcTcVel : register(t4);
Buffer<float4> srcCol : register(t5);
Buffer<float4> srcNorm : register(t6);
Buffer<uint> srcViewProjIndices : register(t7);
Buffer<uint> srcWorldIndices : register(t8);
Buffer<uint> srcFogIndices : register(t9);
Buffer<uint> srcLightIndices : register(t10);
Buffer<uint> srcLightCounts : register(t11);
Buffer<uint> srcLookAtIndices : register(t12);
StructuredBuffer<float4> rspViewportVector : register(t13);
StructuredBuffer<float2> rspFogVector : register(t14);
StructuredBuffer<float4> rspLightVector : register(t15);
StructuredBuffer<float4> rspLookAtVector : register(t16);
StructuredBuffer<float4x4> viewProjTransforms : register(t17);
StructuredBuffer<float4x4> worldTransforms : register(t18);
RWStructuredBuffer<float4> dstPos : register(u19);
RWStructuredBuffer<float2> dstTc : register(u20);
RWStructuredBuffer<float4> dstCol : register(u21);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id.x;
    const float4 position = srcPos[v] - srcVel[v] * gConstants.prevFrameWeight;
    const float4 world = mul(float4(position.xyz, 1.0), worldTransforms[srcWorldIndices[v]]);
    const uint projection = srcViewProjIndices[v];
    const float4 clip = mul(world, viewProjTransforms[projection]);
    dstPos[v] = float4(clip.xyz * rspViewportVector[projection * 2].xyz + rspViewportVector[projection * 2 + 1].xyz * clip.w,
                       clip.w) * gConstants.curFrameWeight;

    const float3 normal = normalize(srcNorm[v].xyz + 0.0001);
    float3 light = 0.0;
    const uint firstLight = srcLightIndices[v];
    for (uint i = 0; i < srcLightCounts[v]; i++) {
        const float4 entry = rspLightVector[firstLight + i];
        light += saturate(dot(normal, entry.xyz)) * entry.w;
    }
    const float2 fog = rspFogVector[srcFogIndices[v]];
    const float fogAlpha = saturate(clip.z / max(clip.w, 0.0001) * fog.x + fog.y);
    dstCol[v] = float4(srcCol[v].rgb * saturate(light + 0.0001), fogAlpha);
    const float4 lookAt = rspLookAtVector[srcLookAtIndices[v]];
    dstTc[v] = srcTc[v] + srcTcVel[v] * gConstants.prevFrameWeight + lookAt.xy * normal.z * lookAt.w;
}
