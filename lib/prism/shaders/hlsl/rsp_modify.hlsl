// Applies the game's vertex position modifications to the transformed screen positions.
// Interface complete; the modification records are left to their owner: for now each entry's
// position replaces the screen position of the same index.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPModifyCB> gConstants;
Buffer<float4> srcModifyPos : register(t1);
RWStructuredBuffer<float4> screenPos : register(u2);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.modifyCount) {
        return;
    }
    screenPos[id.x] = srcModifyPos[id.x];
}
