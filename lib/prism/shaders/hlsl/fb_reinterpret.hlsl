// Redraws a tile copy as if its texels were stored in game memory in one pixel size and format
// and read back in another: each source texel is encoded into its own format's bits, the bits are
// regrouped by the destination's pixel size (a wider source pixel splits into several narrower
// ones, most significant first; narrower ones join), and the destination decodes them, through
// the palette for colour-indexed reads. The palette texture holds TMEM's bytes: RGBA16 entries
// from byte 2048, eight bytes apart; tlutFormat is the 4-bit palette bank plus one, 0 for none.
// Texels map one for one at the copy's own scale.
#include "common/framebuffer_pixels.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbReinterpretCB> gConstants;
Texture2D<float4> gInputColor : register(t1);
Texture1D<uint> gInputTLUT : register(t2);
[[vk::image_format("unknown")]] RWTexture2D<float4> gOutput : register(u3);

uint encodeTexel(float4 c, uint siz) {
    switch (siz) {
    case 0u: return uint(round(saturate(c.r) * 15.0));
    case 1u: return uint(round(saturate(c.r) * 255.0));
    case 2u: return floatToRgba5551(c, 0u);
    default: return floatToRgba8(c);
    }
}

float4 paletteEntry(uint index) {
    const uint entry = 2048u + index * 8u;
    return rgba5551ToFloat((gInputTLUT.Load(int2(entry, 0)) << 8) | gInputTLUT.Load(int2(entry + 1u, 0)));
}

float4 decodeTexel(uint v, uint siz, uint fmt) {
    const bool indexed = gConstants.tlutFormat != 0u;
    switch (siz) {
    case 0u:
        if (indexed) return paletteEntry(((gConstants.tlutFormat - 1u) << 4) | v);
        if (fmt == 3u) return float4(float3(((v >> 1) * 255u) / 7u, ((v >> 1) * 255u) / 7u, ((v >> 1) * 255u) / 7u) / 255.0, float(v & 1u));
        return float(v * 17u) / 255.0;
    case 1u:
        if (indexed) return paletteEntry(v);
        if (fmt == 3u) return float4(float3((v >> 4) * 17u, (v >> 4) * 17u, (v >> 4) * 17u), (v & 15u) * 17u) / 255.0;
        return float(v) / 255.0;
    case 2u:
        if (fmt == 3u) return float4(float3(v >> 8, v >> 8, v >> 8), v & 0xFFu) / 255.0;
        return rgba5551ToFloat(v);
    default: return rgba8ToFloat(v);
    }
}

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution)) {
        return;
    }
    const uint srcBits = 4u << gConstants.srcSiz;
    const uint dstBits = 4u << gConstants.dstSiz;
    uint value = 0u;
    if (dstBits < srcBits) {
        const uint parts = srcBits / dstBits;
        const uint word = encodeTexel(gInputColor.Load(int3(id.x / parts, id.y, 0)), gConstants.srcSiz);
        const uint shift = (parts - 1u - id.x % parts) * dstBits;
        value = (word >> shift) & (dstBits == 32u ? 0xFFFFFFFFu : (1u << dstBits) - 1u);
    } else {
        const uint parts = dstBits / srcBits;
        for (uint j = 0u; j < parts; j++) {
            const uint part = encodeTexel(gInputColor.Load(int3(id.x * parts + j, id.y, 0)), gConstants.srcSiz);
            value |= part << ((parts - 1u - j) * srcBits);
        }
    }
    gOutput[id.xy] = decodeTexel(value, gConstants.dstSiz, gConstants.dstFmt);
}
