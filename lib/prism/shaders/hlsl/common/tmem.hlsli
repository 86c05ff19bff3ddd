// Texels of the RDP's 4 KB texture memory, read as the console lays them out: bytes in the
// console's order (a 16-bit texel's high byte first), odd rows with the two 32-bit halves of
// every 64-bit word swapped, 32-bit RGBA split into red-green in the low half and blue-alpha at
// the same offset in the high half, palettes in the high half with each entry four times (the
// first copy is read). Shared by the texture decode and the raster shaders' raw TMEM sampling.
//
// The includer defines `uint loadTMEMByte(uint address)` for an address 0 to 4095.
#ifndef TMEM_HLSLI
#define TMEM_HLSLI

uint loadTMEMByte(uint address);

// The parameters of one tile as the decode needs them.
struct TMEMTile {
    uint fmt;      // 0 RGBA, 1 YUV, 2 CI, 3 IA, 4 I
    uint siz;      // 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit
    uint address;  // bytes
    uint stride;   // bytes per row
    uint tlut;     // other mode H bits 14-15: 0 none, 0x8000 RGBA16 palette, 0xC000 IA16 palette
    uint palette;  // the 16-entry palette of 4-bit texels
};

float4 expandRGBA16(uint v) {
    const uint3 c = uint3(v >> 11, v >> 6, v >> 1) & 31u;
    return float4(float3((c << 3) | (c >> 2)), (v & 1u) != 0u ? 255.0 : 0.0) / 255.0;
}

float4 expandIA16(uint v) {
    const float i = float(v >> 8);
    return float4(i, i, i, float(v & 0xFFu)) / 255.0;
}

// A palette entry, by TLUT type.
float4 paletteEntry(uint index, uint tlut) {
    const uint entry = 2048u + index * 8u;
    const uint v = (loadTMEMByte(entry) << 8) | loadTMEMByte(entry + 1u);
    return (tlut & 0x4000u) != 0u ? expandIA16(v) : expandRGBA16(v);
}

// Texel (s, t) of the tile, both counted from the tile's start.
float4 decodeTMEMTexel(TMEMTile tile, uint2 st) {
    const uint swizzle = (st.y & 1u) != 0u ? 4u : 0u;
    const uint row = tile.address + st.y * tile.stride;
    // With a palette in use the texels live in the low half only.
    const uint mask = tile.tlut != 0u ? 0x7FFu : 0xFFFu;
    if (tile.siz == 3u) {
        if (tile.fmt == 0u) {
            const uint low = ((row + st.x * 2u) & 0x7FFu) ^ swizzle;
            return float4(loadTMEMByte(low), loadTMEMByte(low + 1u), loadTMEMByte(low | 0x800u),
                          loadTMEMByte((low + 1u) | 0x800u)) / 255.0;
        }
        const uint at = ((row + st.x * 4u) & mask) ^ swizzle;
        return float4(loadTMEMByte(at), loadTMEMByte(at + 1u), loadTMEMByte(at + 2u), loadTMEMByte(at + 3u)) / 255.0;
    }
    if (tile.siz == 2u) {
        const uint at = ((row + st.x * 2u) & mask) ^ swizzle;
        const uint v = (loadTMEMByte(at) << 8) | loadTMEMByte(at + 1u);
        return (tile.fmt == 3u || tile.fmt == 4u) ? expandIA16(v) : expandRGBA16(v);
    }
    uint v;
    if (tile.siz == 1u) {
        v = loadTMEMByte(((row + st.x) & mask) ^ swizzle);
    } else {
        const uint b = loadTMEMByte(((row + st.x / 2u) & mask) ^ swizzle);
        v = (st.x & 1u) != 0u ? (b & 15u) : (b >> 4);
    }
    // With a TLUT every 4-bit and 8-bit texel is a palette index, whatever its format.
    if ((tile.tlut & 0x8000u) != 0u) {
        return paletteEntry(tile.siz == 0u ? ((tile.palette & 15u) << 4) | v : v, tile.tlut);
    }
    if (tile.siz == 1u) {
        if (tile.fmt == 3u) {
            return float4(float3((v >> 4) * 17u, (v >> 4) * 17u, (v >> 4) * 17u), float((v & 15u) * 17u)) / 255.0;
        }
        return float4(v, v, v, v) / 255.0;
    }
    if (tile.fmt == 3u) {
        const uint i = v >> 1;
        const float intensity = float((i << 5) | (i << 2) | (i >> 1));
        return float4(intensity, intensity, intensity, (v & 1u) != 0u ? 255.0 : 0.0) / 255.0;
    }
    const uint i4 = v * 17u;
    return float4(i4, i4, i4, i4) / 255.0;
}

#endif
