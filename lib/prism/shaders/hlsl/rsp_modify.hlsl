// The game's changes to transformed vertices (G_MODIFYVTX on the screen position), one thread a
// record: x and y in quarter pixels, or z as a 16.16 fraction, written over the process pass's
// position (kept times w). When several records change the same word, the last one stands, as
// the interpreter applies them in order.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPModifyCB> gConstants;
Buffer<uint> srcModifyPos : register(t1); // pairs {vertex x 2 (+1 for z), value}
RWStructuredBuffer<float4> screenPos : register(u2);

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.modifyCount) {
        return;
    }
    const uint target = srcModifyPos[id.x * 2];
    for (uint later = id.x + 1; later < gConstants.modifyCount; later++) {
        if (srcModifyPos[later * 2] == target) {
            return;
        }
    }
    const uint value = srcModifyPos[id.x * 2 + 1];
    const uint v = target >> 1;
    const float w = screenPos[v].w;
    if ((target & 1) == 0) {
        const int x = int(value) >> 16;
        const int y = int(value << 16) >> 16;
        screenPos[v].xy = float2(x, y) * 0.25 * w;
    } else {
        screenPos[v].z = float(value) / 65536.0 * w;
    }
}
