#pragma once
// First words (opcode in the top byte) of the RDP commands that the 2-D drawing and the texture
// load commands build, and the tile fields of their second words.
#include <cstdint>

namespace gamecode::rdp_words {

inline constexpr uint32_t set_texture_image = 0xFD00'0000u;
inline constexpr uint32_t palette_image = 0xFD10'0000u;   // RGBA 16-bit, width 1
inline constexpr uint32_t set_tile = 0xF500'0000u;
inline constexpr uint32_t set_tile_size = 0xF200'0000u;
inline constexpr uint32_t load_block = 0xF300'0000u;
inline constexpr uint32_t load_tile = 0xF400'0000u;
inline constexpr uint32_t load_tlut = 0xF000'0000u;
inline constexpr uint32_t load_sync = 0xE600'0000u;
inline constexpr uint32_t pipe_sync = 0xE700'0000u;
inline constexpr uint32_t tile_sync = 0xE800'0000u;
inline constexpr uint32_t texture_lut = 0xE300'1001u;     // the other-mode field of palette lookup
inline constexpr uint32_t call_list = 0xDE00'0000u;
inline constexpr uint32_t tile_1 = 0x0100'0000u, tile_7 = 0x0700'0000u;

} // namespace gamecode::rdp_words
