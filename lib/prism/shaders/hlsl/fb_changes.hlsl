// Decodes rows of a framebuffer uploaded from game memory into the storage textures: the colour
// (or, for format 5, the depth) of each pixel and a flag saying it changed; with COMPARE a pixel
// changed only when it differs from the previous upload, and each changed pixel adds one to the
// counter. The input elements are 8, 16 or 32 bits by the pixel size.
#include "common/framebuffer_pixels.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbCommonCB> gConstants;
Buffer<uint> gNewInput : register(t1);
#if COMPARE
Buffer<uint> gCurInput : register(t2);
#endif
RWStructuredBuffer<uint> gOutputCount : register(u3);
[[vk::image_format("unknown")]] RWTexture2D<float4> gOutputChangeColor : register(u0, space1);
// Both colour bindings hold one texture (R32_FLOAT for depth): every write has four components.
[[vk::image_format("unknown")]] RWTexture2D<float4> gOutputChangeDepth : register(u1, space1);
[[vk::image_format("r8ui")]] RWTexture2D<uint> gOutputChangeBoolean : register(u2, space1);

// The pixel at index i of the rows: a nibble for 4-bit pixels, else one element.
uint pixelAt(Buffer<uint> input, uint i) {
    if (gConstants.siz == 0u) {
        const uint b = input[i >> 1];
        return (i & 1u) == 0u ? b >> 4 : b & 0xFu;
    }
    return input[i];
}

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution)) {
        return;
    }
    const uint index = (gConstants.offset.y + id.y) * gConstants.resolution.x + gConstants.offset.x + id.x;
    const uint raw = pixelAt(gNewInput, index);
#if COMPARE
    const bool changed = raw != pixelAt(gCurInput, index);
#else
    const bool changed = true;
#endif
    if (gConstants.fmt == FB_FORMAT_DEPTH) {
        gOutputChangeDepth[id.xy] = float4(depthToFloat(swap16(raw)), 0.0, 0.0, 1.0);
    } else {
        float4 color;
        switch (gConstants.siz) {
        case 0u: color = float(raw * 17u) / 255.0; break;
        case 1u: color = float(raw) / 255.0; break;
        case 2u: color = rgba5551ToFloat(swap16(raw)); break;
        default: color = rgba8ToFloat(swap32(raw)); break;
        }
        gOutputChangeColor[id.xy] = color;
    }
    gOutputChangeBoolean[id.xy] = changed ? 1u : 0u;
    if (changed) {
        InterlockedAdd(gOutputCount[0], 1u);
    }
}
