// Redraws a tile copy as if its texels were stored in game memory in one pixel size and format
// and read back in another: each source pixel is encoded into its own format's bits, the bits are
// regrouped by the destination's pixel size (a wider source pixel splits into several narrower
// ones, most significant first; narrower ones join), and the destination decodes them, through
// the palette for colour-indexed reads.
//
// The palette texture holds TMEM's bytes: entries from byte 2048, eight bytes apart. tlutFormat is
// the request's TLUT word plus one (0 for none): the other mode's TLUT bits (bits 14 and 15;
// 3 reads IA16 entries, else RGBA16) with the palette bank of 4-bit reads in bits 0 to 3.
//
// Both copies are at the render scale (resolutionScale copy texels per game pixel across; rows
// map one for one). Each destination texel finds its game pixel by its centre, and reads the
// source texel at the same place within the source pixel, kept inside that pixel.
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
    const uint v = (gInputTLUT.Load(int2(entry, 0)) << 8) | gInputTLUT.Load(int2(entry + 1u, 0));
    if ((((gConstants.tlutFormat - 1u) >> 14) & 3u) == 3u) {
        return float4(float3(v >> 8, v >> 8, v >> 8), v & 0xFFu) / 255.0;
    }
    return rgba5551ToFloat(v);
}

// The source texel at game position pixel + fraction, kept among the texels whose centres lie
// in that pixel (one at least from scale 1 up; below it, the one nearest the pixel's centre).
int sourceTexel(uint pixel, float fraction, uint width) {
    const float scale = gConstants.resolutionScale;
    const int first = int(ceil(float(pixel) * scale - 0.5));
    const int last = int(ceil(float(pixel + 1u) * scale - 0.5)) - 1;
    const int texel = last < first ? int(floor((float(pixel) + 0.5) * scale))
                                   : clamp(int(floor((float(pixel) + fraction) * scale)), first, last);
    return clamp(texel, 0, int(width) - 1);
}

float4 decodeTexel(uint v, uint siz, uint fmt) {
    const bool indexed = gConstants.tlutFormat != 0u;
    switch (siz) {
    case 0u:
        if (indexed) return paletteEntry((((gConstants.tlutFormat - 1u) & 15u) << 4) | v);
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
    uint sourceWidth, sourceHeight;
    gInputColor.GetDimensions(sourceWidth, sourceHeight);
    const uint srcBits = 4u << gConstants.srcSiz;
    const uint dstBits = 4u << gConstants.dstSiz;
    const float position = (float(id.x) + 0.5) / gConstants.resolutionScale;
    const uint pixel = uint(position);
    const float fraction = position - float(pixel);
    uint value = 0u;
    if (dstBits < srcBits) {
        const uint parts = srcBits / dstBits;
        const int texel = sourceTexel(pixel / parts, fraction, sourceWidth);
        const uint word = encodeTexel(gInputColor.Load(int3(texel, id.y, 0)), gConstants.srcSiz);
        const uint shift = (parts - 1u - pixel % parts) * dstBits;
        value = (word >> shift) & ((1u << dstBits) - 1u);
    } else {
        const uint parts = dstBits / srcBits;
        for (uint j = 0u; j < parts; j++) {
            const int texel = sourceTexel(pixel * parts + j, fraction, sourceWidth);
            const uint part = encodeTexel(gInputColor.Load(int3(texel, id.y, 0)), gConstants.srcSiz);
            value |= part << ((parts - 1u - j) * srcBits);
        }
    }
    gOutput[id.xy] = decodeTexel(value, gConstants.dstSiz, gConstants.dstFmt);
}
