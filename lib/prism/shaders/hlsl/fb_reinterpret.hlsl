// Redraws a render target as if its texels were stored in RDRAM in one format and read back in
// another, optionally through a TLUT. Interface complete; the format conversions are left to
// their owner: for now the colour is copied, or looked up in the TLUT by its red channel.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbReinterpretCB> gConstants;
Texture2D<float4> gInputColor : register(t1);
Texture1D<uint> gInputTLUT : register(t2);
RWTexture2D<float4> gOutput : register(u3);

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution)) {
        return;
    }
    const int2 source = int2(float2(id.xy) * gConstants.sampleScale);
    float4 color = gInputColor.Load(int3(source, 0));
    if (gConstants.tlutFormat != 0) {
        const uint entry = gInputTLUT.Load(int2(uint(color.r * 255.0), 0));
        color = float4((entry >> 11) & 0x1F, (entry >> 6) & 0x1F, (entry >> 1) & 0x1F, (entry & 1) * 31) / 31.0;
    }
    gOutput[id.xy] = color;
}
