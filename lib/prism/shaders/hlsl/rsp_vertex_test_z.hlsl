// Tests one vertex against the background depth and copies the face indices of its draw from
// srcFaceIndices to dstFaceIndices when it is visible (zeros when hidden). MULTISAMPLED reads
// sample 0 of a multisampled background depth. Interface complete; the owner's test is left to it.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPVertexTestZCB> gConstants;
StructuredBuffer<float4> screenPos : register(t1);
StructuredBuffer<uint> srcFaceIndices : register(t2);
RWStructuredBuffer<uint> dstFaceIndices : register(u3);
#if MULTISAMPLED
Texture2DMS<float> gBackgroundDepth : register(t2, space1);
#else
Texture2D<float> gBackgroundDepth : register(t2, space1);
#endif

[numthreads(1, 1, 1)]
void CSMain() {
    const float4 position = screenPos[gConstants.vertexIndex];
    const int2 texel = int2(position.xy * gConstants.resolutionScale);
#if MULTISAMPLED
    const float background = gBackgroundDepth.Load(texel, 0);
#else
    const float background = gBackgroundDepth.Load(int3(texel, 0));
#endif
    const bool visible = position.z <= background;
    for (uint i = 0; i < gConstants.indexCount; i++) {
        dstFaceIndices[gConstants.dstIndexStart + i] = visible ? srcFaceIndices[gConstants.srcIndexStart + i] : 0u;
    }
}
