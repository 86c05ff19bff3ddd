#pragma once
// 2-D drawing fixtures: image and palette banks sorted by name as the game's data holds them,
// the descriptor pool as its reset leaves it, object lists, a display list being built, and
// fonts of glyph pages.
//
//   write_image_bank(mem, 1, {{"ARROW", 16, 8}, {"BOX", 32, 16}});   // bank 1, bank_count >= 2
//   reset_object_pool(mem);
//   uint32_t list = write_object_list(mem, {{.name = mem.new_text("BOX"), .x = 10}});
//   uint32_t start = start_display_list(mem);   // display_list_head points at a fresh buffer
//   FontPages pages = write_font(mem, 0, font_spec);
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

// --- Image and palette banks ---------------------------------------------------------------
struct ImageSpec {
    std::string name;            // up to 16 characters
    uint16_t width = 0, height = 0;
    uint8_t texel_size = 0;      // 0 4-bit .. 3 32-bit
    uint8_t format = 0;          // 0 RGBA, 2 CI, 3 IA, 4 I
    uint16_t palette = 0x8000;   // palette record index, bit 15: none
    uint32_t data = 0;           // texels (0: a fresh zeroed buffer of the image's size)
    uint32_t flags = 1u << 27;   // a texture
};
struct PaletteSpec {
    std::string name;
    uint8_t first = 0, last = 15;
    uint32_t data = 0;           // colours (0: a fresh buffer of the entries)
};
// Records in name order (the game's strcmp order) at a fresh address, entered in the bank table
// as bank `bank`; bank_count is raised to bank + 1 when lower. Returns the records' address.
uint32_t write_image_bank(GameMemory& mem, uint32_t bank, std::vector<ImageSpec> images);
uint32_t write_palette_bank(GameMemory& mem, uint32_t bank, std::vector<PaletteSpec> palettes);
// The index a name has in its bank after sorting.
uint32_t sorted_index(std::vector<std::string> names, const std::string& name);

// --- HUD objects -------------------------------------------------------------------------------
// The descriptor list as object_pool_reset leaves it (0x802F0000 + 64 i, none active), no slot
// in use.
void reset_object_pool(GameMemory& mem);

struct ListEntrySpec {
    uint32_t name = 0;           // name address, 0 rectangle, 0xFFFFFFFF callback element
    int16_t x = 0, y = 0;
    int16_t width = -1, height = -1;
    int16_t src_top = -1, src_bottom = -1, src_left = -1, src_right = -1;
    uint32_t depth = 0;
    uint32_t alpha = 255;
    uint32_t callback = 0;
    uint32_t parameter = 0;
};
// 40-byte entries at a fresh address (or at `at` when given); returns the list's address.
uint32_t write_object_list(GameMemory& mem, const std::vector<ListEntrySpec>& entries, uint32_t at = 0);

// --- Display lists -----------------------------------------------------------------------------
// A zeroed buffer of `bytes` from the fixture heap with display_list_head at its start.
uint32_t start_display_list(GameMemory& mem, uint32_t bytes = 0x4000);
// display_list_head as it stands.
uint32_t display_list_end(const GameMemory& mem);
// The commands from `start` up to display_list_head, as (w0, w1) pairs.
using CommandWords = std::pair<uint32_t, uint32_t>;
std::vector<CommandWords> emitted_commands(const GameMemory& mem, uint32_t start);

// --- Fonts -------------------------------------------------------------------------------------
struct GlyphSpec {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // y1 = 0: no glyph; x1 < 0: overlay glyph
};
struct FontPageSpec {
    uint16_t first = 0, last = 0;
    int16_t w = 0, h = 0;
    std::vector<GlyphSpec> glyphs;   // codes first..last in order; missing ones have no glyph
};
struct FontSpec {
    int8_t height_a = 0, height_b = 0, line_gap = 0, space_advance = 0, spacing = 0;
    int8_t overlay_dx = 0, overlay_dy = 0;
    std::vector<FontPageSpec> pages;
};
struct FontPages {
    uint32_t pages = 0;                 // the page records
    std::vector<uint32_t> images;       // each page's 4-bit image
};
// Font record `index` of font_table, its pages, glyph records and zeroed images.
FontPages write_font(GameMemory& mem, uint32_t index, const FontSpec& font);

} // namespace gamecode::testing
