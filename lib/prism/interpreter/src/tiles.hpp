#pragma once
// Tile arithmetic the draw refresh, the end of frame and the texture replay share.
#include <algorithm>
#include <cstdint>

#include "prism/render/draw_call.hpp"

namespace Prism::tiles {

// Texel-coordinate scale of each 4-bit shift code.
inline constexpr float kShiftTable[16] = {1.0f,       0.5f,        0.25f,        0.125f,      0.0625f,    0.03125f,
                                          1.0f / 64,  1.0f / 128,  1.0f / 256,   1.0f / 512,  1.0f / 1024, 32.0f,
                                          16.0f,      8.0f,        4.0f,         2.0f};

inline constexpr uint32_t kClamp = 2;              // G_TX_CLAMP of cms and cmt
inline constexpr uint32_t kTextureLod = 1u << 16;  // other mode H: G_TL_LOD
inline constexpr uint32_t kTlutBits = 3u << 14;    // other mode H: the TLUT type

inline bool isRgba32(const TileDescriptor& t) { return t.fmt == 0 && t.siz == 3; }

// Whether width x height texels of the tile need more than the TMEM it may use (half of it with
// a palette or for 32-bit RGBA).
inline bool overflowsTmem(const TileDescriptor& t, uint32_t width, uint32_t height, bool tlut) {
    uint32_t available = (tlut || isRgba32(t)) ? 2048 : 4096;
    uint64_t needed = (uint64_t(width) << std::min<uint32_t>(t.siz, 2)) / 2 + uint64_t(height - 1) * t.line * 8;
    return available < needed;
}

} // namespace Prism::tiles
