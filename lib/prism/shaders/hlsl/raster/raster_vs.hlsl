// The raster vertex shader. Positions arrive in native framebuffer pixels times w (RSP vertices
// and RDP triangles) or, for rectangles, as a unit quad in clip space; the draw's screen scale and
// offset then place them in the pair's (possibly wider) target. SMOOTH_SHADE leaves out the
// flat-interpolated colour.
#include "raster_common.hlsli"

struct VertexOutput {
    float4 position : SV_Position;
    [[vk::location(0)]] float2 uv : TEXCOORD;
    [[vk::location(1)]] float4 smoothColor : COLOR0;
#ifndef SMOOTH_SHADE
    [[vk::location(2)]] float4 flatColor : COLOR1;
#endif
};

VertexOutput VSMain([[vk::location(0)]] float4 iPosition : POSITION, [[vk::location(1)]] float2 iUV : TEXCOORD,
                    [[vk::location(2)]] float4 iColor : COLOR) {
    const RenderIndices indices = instanceRenderIndices[gConstants.renderIndex];
    loadRenderParams(indices);
    float4 p = iPosition;
    if (RP_RECTANGLE == 0u) {
        p.xy = float2(p.x / FbParams.resolution.x * 2.0 - p.w, p.w - p.y / FbParams.resolution.y * 2.0);
    }
    if (RP_Z_SOURCE_PRIM != 0u) {
        p.z = instanceRDPParams[indices.instanceIndex].primDepth.x * p.w;
    }
    VertexOutput output;
    output.position = float4(p.xy * gConstants.screenScale + gConstants.screenOffset * p.w, p.z, p.w);
    output.uv = iUV;
    output.smoothColor = iColor;
#ifndef SMOOTH_SHADE
    output.flatColor = iColor;
#endif
    return output;
}
