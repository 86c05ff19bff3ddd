// Draws the colour (or, with DEPTH, the depth) that the game changed in RDRAM onto a render
// target where the change flag is set; elsewhere the target keeps what it has. The viewport
// covers the decoded rows at the target's scale, so each target pixel takes the nearest game
// pixel of the storage (Resolution is the width and row count in game pixels).
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbChangesDrawCommonCB> gConstants;
#if DEPTH
Texture2D<float> gDepth : register(t2);
#else
Texture2D<float4> gColor : register(t1);
#endif
Texture2D<uint> gBoolean : register(t3);

#if DEPTH
float PSMain(FullScreenVertex input) : SV_Depth {
#else
float4 PSMain(FullScreenVertex input) : SV_Target0 {
#endif
    const int3 texel = int3(min(uint2(input.uv * float2(gConstants.Resolution)), gConstants.Resolution - 1), 0);
    if (gBoolean.Load(texel) == 0) {
        discard;
    }
#if DEPTH
    return gDepth.Load(texel);
#else
    return gColor.Load(texel);
#endif
}
