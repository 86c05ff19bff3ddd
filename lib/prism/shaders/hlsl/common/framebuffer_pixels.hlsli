// The console's framebuffer pixels in both directions, as the CPU conversions of the renderer
// read them: RGBA5551, RGBA8888, the 16-bit compressed depth, and 8-bit and 4-bit intensity.
// Rows arrive and leave in the console's byte order, read through formatted views of 8, 16 or
// 32 bits per element, so 16- and 32-bit elements are byte-swapped here.
#ifndef FRAMEBUFFER_PIXELS_HLSLI
#define FRAMEBUFFER_PIXELS_HLSLI

#define FB_FORMAT_DEPTH 5u

uint swap16(uint v) { return ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu); }
uint swap32(uint v) { return (v << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24); }

float4 rgba5551ToFloat(uint p) {
    const uint3 c = uint3(p >> 11, p >> 6, p >> 1) & 0x1Fu;
    return float4(float3((c << 3) | (c >> 2)) / 255.0, float(p & 1u));
}

float4 rgba8ToFloat(uint p) { return float4(p >> 24, (p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu) / 255.0; }

float depthToFloat(uint p) {
    const uint e = (p >> 13) & 7u;
    const uint m = (p >> 2) & 0x7FFu;
    const uint shift = e <= 6u ? 6u - e : 0u;
    return float((m << shift) - (0x40000u >> e) + 0x40000u) / 262143.0;
}

// The 18-bit depth back into exponent and mantissa (the delta bits are 0).
uint floatToDepth(float depth) {
    const uint z = uint(round(saturate(depth) * 262143.0));
    uint e = 7u;
    if (z < 0x20000u) e = 0u;
    else if (z < 0x30000u) e = 1u;
    else if (z < 0x38000u) e = 2u;
    else if (z < 0x3C000u) e = 3u;
    else if (z < 0x3E000u) e = 4u;
    else if (z < 0x3F000u) e = 5u;
    else if (z < 0x3F800u) e = 6u;
    const uint shift = e <= 6u ? 6u - e : 0u;
    const uint m = ((z - (0x40000u - (0x40000u >> e))) >> shift) & 0x7FFu;
    return (e << 13) | (m << 2);
}

// The four 4 x 4 dither patterns of the colour dither selection: magic square, Bayer, noise and
// none; each adds 0 to 7 before an 8-bit channel is cut to 5 bits.
uint ditherValue(uint pattern, uint2 pixel, uint seed) {
    static const uint magicSquare[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
    static const uint bayer[16] = {0, 4, 1, 5, 6, 2, 7, 3, 1, 5, 0, 4, 7, 3, 6, 2};
    const uint index = (pixel.y & 3u) * 4u + (pixel.x & 3u);
    switch (pattern) {
    case 0u: return magicSquare[index];
    case 1u: return bayer[index];
    case 2u: return ((pixel.x * 0x8DA6B343u) ^ (pixel.y * 0xD8163841u) ^ (seed * 0xCB1AB31Fu)) >> 29;
    default: return 0u;
    }
}

uint floatToRgba5551(float4 c, uint dither) {
    const uint3 v = min(uint3(round(saturate(c.rgb) * 255.0)) + dither, 255u) >> 3;
    return (v.r << 11) | (v.g << 6) | (v.b << 1) | (c.a >= 0.5 ? 1u : 0u);
}

uint floatToRgba8(float4 c) {
    const uint4 v = uint4(round(saturate(c) * 255.0));
    return (v.r << 24) | (v.g << 16) | (v.b << 8) | v.a;
}

#endif
