#pragma once
// The image and palette banks from which polygons, HUD objects and models take their pictures,
// each a sorted array of records named by zero-ended strings. A handle is the bank shifted left
// by 10, or-ed with the record's index in its bank.
#include <cstdint>

namespace gamecode::image_banks {

inline constexpr uint32_t image_bank_table = 0x8011'9220u;    // per bank: u32 records, s32 count
inline constexpr uint32_t record_bank_table = 0x8011'9428u;   // per bank: u32 palette records, s32 count
inline constexpr uint32_t bank_entry_size = 8;
inline constexpr uint32_t bank_count = 0x800D'5788u;          // u8, banks in both tables

// Image record (32 bytes).
inline constexpr uint32_t image_size = 32;
inline constexpr uint32_t image_name = 0x00;       // up to 16 characters, zero-ended
inline constexpr uint32_t image_width = 0x10;      // u16 texels
inline constexpr uint32_t image_height = 0x12;     // u16 texels
inline constexpr uint32_t image_texel_size = 0x14; // u8: 0 4-bit .. 3 32-bit
inline constexpr uint32_t image_format = 0x15;     // u8: 0 RGBA, 2 CI, 3 IA, 4 I
inline constexpr uint32_t image_palette = 0x16;    // u16 palette record index, bit 15: none
inline constexpr uint32_t image_data = 0x18;       // u32 texels (or a display list without flag bit 27)
inline constexpr uint32_t image_flags = 0x1C;      // u32

// Bits of image_flags.
inline constexpr uint32_t image_is_texture = 1u << 27;
inline constexpr uint32_t image_clamp_s = 1u << 16;
inline constexpr uint32_t image_clamp_t = 1u << 17;
inline constexpr uint32_t image_mirror_s = 1u << 18;
inline constexpr uint32_t image_mirror_t = 1u << 19;
inline constexpr uint32_t image_no_palette = 0x8000;

// Palette record (24 bytes).
inline constexpr uint32_t palette_size = 24;
inline constexpr uint32_t palette_name = 0x00;
inline constexpr uint32_t palette_first = 0x10;    // u8 first entry
inline constexpr uint32_t palette_last = 0x11;     // u8 last entry
inline constexpr uint32_t palette_data = 0x14;     // u32 colours (RGBA 16-bit)

constexpr uint32_t handle(uint32_t bank, uint32_t index) { return bank << 10 | index; }

} // namespace gamecode::image_banks
