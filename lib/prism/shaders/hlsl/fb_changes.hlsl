// Reads the game's framebuffer words from RDRAM and writes the change images and the count of
// changed texels; with COMPARE only words that differ from the current copy count as changed.
// Interface complete; the decoding of the N64 formats (fmt, siz) is left to its owner: for now
// each texel is one 32-bit word read as four 8-bit channels.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbCommonCB> gConstants;
Buffer<uint> gNewInput : register(t1);
#if COMPARE
Buffer<uint> gCurInput : register(t2);
#endif
RWStructuredBuffer<uint> gOutputCount : register(u3);
RWTexture2D<float4> gOutputChangeColor : register(u0, space1);
RWTexture2D<float> gOutputChangeDepth : register(u1, space1);
RWTexture2D<uint> gOutputChangeBoolean : register(u2, space1);

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution)) {
        return;
    }
    const uint index = (gConstants.offset.y + id.y) * gConstants.resolution.x + gConstants.offset.x + id.x;
    const uint word = gNewInput[index];
#if COMPARE
    const bool changed = word != gCurInput[index];
#else
    const bool changed = true;
#endif
    gOutputChangeColor[id.xy] = float4((word >> 24) & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF) / 255.0;
    gOutputChangeDepth[id.xy] = float(word >> 16) / 65535.0;
    gOutputChangeBoolean[id.xy] = changed ? 1u : 0u;
    if (changed) {
        InterlockedAdd(gOutputCount[0], 1u);
    }
}
