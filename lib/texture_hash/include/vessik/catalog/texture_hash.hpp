#pragma once
// The texture content hash: the one 64-bit key of an N64 texture as it lies in TMEM. It feeds
// XXH3-64 (seed 0, default secret) with the texel bytes the tile covers, the palette entries
// those texels use, and a fixed tail of the tile's parameters. Texture packs made earlier were
// keyed by earlier forms, so the hash takes a version, 0 to 5; every byte fed is binding.
//
// Pure and reentrant: any thread may call it at any time. It allocates nothing and copies no
// texel bytes.
#include <cstdint>

namespace vessik::catalog {

// One RDP tile descriptor. The hash reads only the five leading fields.
struct Tile {
    uint8_t format = 0;  // texel format; 0 is RGBA
    uint8_t size = 0;    // texel size code: 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit
    uint16_t line = 0;   // row stride in 64-bit TMEM words
    uint16_t tmem = 0;   // start in 64-bit TMEM words
    uint8_t palette = 0; // palette of a 4-bit texture, 0 to 15
    uint8_t cms = 0, cmt = 0; // bit 0 mirror, bit 1 clamp
    uint8_t masks = 0, maskt = 0;
    uint8_t shifts = 0, shiftt = 0;
    uint16_t uls = 0, ult = 0, lrs = 0, lrt = 0; // 10.2 fixed point
};

inline constexpr uint32_t kTextureHashVersion = 5;

// tmem: the 4096-byte TMEM image in the RDP's byte order. tlut: 0 when the texels are not
// palette indices, else the other-mode TLUT type (0x8000 RGBA16, 0xC000 IA16).
uint64_t texture_hash(const uint8_t* tmem, const Tile& tile, uint16_t width, uint16_t height, uint32_t tlut,
                      uint32_t version);

} // namespace vessik::catalog
