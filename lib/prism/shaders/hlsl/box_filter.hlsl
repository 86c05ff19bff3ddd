// Scales gInput down by an integer factor: each output texel averages the block of input texels
// it covers. The block grid starts Misalignment texels before the input's origin (texels outside
// the input repeat its edge).
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<BoxFilterCB> gConstants;
Texture2D<float4> gInput : register(t1);
[[vk::image_format("unknown")]] RWTexture2D<float4> gOutput : register(u2);

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(int2(id.xy) >= gConstants.Resolution)) {
        return;
    }
    uint width, height;
    gInput.GetDimensions(width, height);
    const int2 scale = max(gConstants.ResolutionScale, int2(1, 1));
    const int2 first = int2(id.xy) * scale - gConstants.Misalignment;
    float4 sum = 0.0;
    for (int y = 0; y < scale.y; y++) {
        for (int x = 0; x < scale.x; x++) {
            const int2 texel = clamp(first + int2(x, y), int2(0, 0), int2(width, height) - 1);
            sum += gInput.Load(int3(texel, 0));
        }
    }
    gOutput[id.xy] = sum / float(scale.x * scale.y);
}
