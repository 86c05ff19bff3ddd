// One triangle covering the target, drawn with three vertices and no vertex buffer.
#include "common/fullscreen.hlsli"

FullScreenVertex VSMain(uint vertexId : SV_VertexID) {
    FullScreenVertex output;
    output.uv = float2((vertexId << 1) & 2, vertexId & 2);
    output.position = float4(output.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return output;
}
