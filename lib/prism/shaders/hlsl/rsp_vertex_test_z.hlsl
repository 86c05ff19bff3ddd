// Tests one vertex against the background depth and copies the face indices of its draw from
// srcFaceIndices to dstFaceIndices when it is visible (zeros, degenerate triangles, when hidden).
// The vertex's screen position is kept times w in native pixels; the depth it is compared with
// is the one the raster pass writes (z / w). A vertex behind the eye or off the target is hidden.
// MULTISAMPLED reads sample 0 of a multisampled background depth.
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
    bool visible = position.w > 0.0;
    if (visible) {
        const float2 pixel = floor(position.xy / position.w * gConstants.resolutionScale);
        uint width, height;
#if MULTISAMPLED
        uint samples;
        gBackgroundDepth.GetDimensions(width, height, samples);
#else
        gBackgroundDepth.GetDimensions(width, height);
#endif
        visible = all(pixel >= 0.0) && pixel.x < float(width) && pixel.y < float(height);
        if (visible) {
            const int2 texel = int2(pixel);
#if MULTISAMPLED
            const float background = gBackgroundDepth.Load(texel, 0);
#else
            const float background = gBackgroundDepth.Load(int3(texel, 0));
#endif
            visible = position.z / position.w <= background;
        }
    }
    for (uint i = 0; i < gConstants.indexCount; i++) {
        dstFaceIndices[gConstants.dstIndexStart + i] = visible ? srcFaceIndices[gConstants.srcIndexStart + i] : 0u;
    }
}
