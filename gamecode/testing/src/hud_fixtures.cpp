#include "gamecode/testing/hud_fixtures.hpp"

#include <algorithm>
#include <stdexcept>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/main_a/hud_objects.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_b/text.hpp"

namespace gamecode::testing {

namespace ib = image_banks;

namespace {

// Byte-wise order of the game's strcmp (unsigned bytes).
bool name_less(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

void enter_bank(GameMemory& mem, uint32_t table, uint32_t bank, uint32_t records, uint32_t count) {
    mem.put_u32(table + ib::bank_entry_size * bank, records);
    mem.put_u32(table + ib::bank_entry_size * bank + 4, count);
    if (mem.u8(ib::bank_count) < bank + 1) {
        mem.put_u8(ib::bank_count, uint8_t(bank + 1));
    }
}

void put_name(GameMemory& mem, uint32_t at, const std::string& name) {
    if (name.size() > 16) {
        throw std::invalid_argument("an image name holds at most 16 characters");
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        mem.put_u8(at + uint32_t(i), uint8_t(name[i]));
    }
}

uint32_t texel_bytes(uint32_t width, uint32_t height, uint32_t size) {
    uint32_t bits = 4u << size;
    return std::max<uint32_t>(8, (width * height * bits + 7) / 8);
}

} // namespace

uint32_t sorted_index(std::vector<std::string> names, const std::string& name) {
    std::sort(names.begin(), names.end(), name_less);
    return uint32_t(std::find(names.begin(), names.end(), name) - names.begin());
}

uint32_t write_image_bank(GameMemory& mem, uint32_t bank, std::vector<ImageSpec> images) {
    std::sort(images.begin(), images.end(), [](const ImageSpec& a, const ImageSpec& b) { return name_less(a.name, b.name); });
    uint32_t records = mem.alloc(ib::image_size * std::max<uint32_t>(1, uint32_t(images.size())));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const ImageSpec& s = images[i];
        uint32_t r = records + ib::image_size * uint32_t(i);
        put_name(mem, r, s.name);
        uint32_t data = s.data != 0 ? s.data : mem.alloc(texel_bytes(s.width, s.height, s.texel_size));
        mem.record(r)
            .u16(ib::image_width, s.width)
            .u16(ib::image_height, s.height)
            .u8(ib::image_texel_size, s.texel_size)
            .u8(ib::image_format, s.format)
            .u16(ib::image_palette, s.palette)
            .u32(ib::image_data, data)
            .u32(ib::image_flags, s.flags);
    }
    enter_bank(mem, ib::image_bank_table, bank, records, uint32_t(images.size()));
    return records;
}

uint32_t write_palette_bank(GameMemory& mem, uint32_t bank, std::vector<PaletteSpec> palettes) {
    std::sort(palettes.begin(), palettes.end(), [](const PaletteSpec& a, const PaletteSpec& b) { return name_less(a.name, b.name); });
    uint32_t records = mem.alloc(ib::palette_size * std::max<uint32_t>(1, uint32_t(palettes.size())));
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        const PaletteSpec& s = palettes[i];
        uint32_t r = records + ib::palette_size * uint32_t(i);
        put_name(mem, r, s.name);
        uint32_t data = s.data != 0 ? s.data : mem.alloc(2 * (uint32_t(s.last) + 1));
        mem.record(r).u8(ib::palette_first, s.first).u8(ib::palette_last, s.last).u32(ib::palette_data, data);
    }
    enter_bank(mem, ib::record_bank_table, bank, records, uint32_t(palettes.size()));
    return records;
}

void reset_object_pool(GameMemory& mem) {
    for (uint32_t i = 0; i < object_desc::capacity; ++i) {
        mem.put_u32(object_desc::list + 4 * i, object_desc::address(i));
    }
    mem.put_u32(object_desc::count, 0);
    mem.put_u32(object_slot::slot_count, 0);
}

uint32_t write_object_list(GameMemory& mem, const std::vector<ListEntrySpec>& entries, uint32_t at) {
    namespace le = object_list_entry;
    uint32_t list = at != 0 ? at : mem.alloc(le::size * std::max<uint32_t>(1, uint32_t(entries.size())));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ListEntrySpec& e = entries[i];
        mem.row(list, le::size, uint32_t(i))
            .u32(le::name, e.name)
            .u16(le::x, uint16_t(e.x))
            .u16(le::y, uint16_t(e.y))
            .u16(le::width, uint16_t(e.width))
            .u16(le::height, uint16_t(e.height))
            .u16(le::src_top, uint16_t(e.src_top))
            .u16(le::src_bottom, uint16_t(e.src_bottom))
            .u16(le::src_left, uint16_t(e.src_left))
            .u16(le::src_right, uint16_t(e.src_right))
            .u32(le::depth, e.depth)
            .u32(le::alpha, e.alpha)
            .u32(le::callback, e.callback)
            .u32(le::parameter, e.parameter);
    }
    return list;
}

uint32_t start_display_list(GameMemory& mem, uint32_t bytes) {
    uint32_t start = mem.alloc(bytes);
    mem.put_u32(draw_2d::display_list_head, start);
    return start;
}

uint32_t display_list_end(const GameMemory& mem) { return mem.u32(draw_2d::display_list_head); }

std::vector<CommandWords> emitted_commands(const GameMemory& mem, uint32_t start) {
    std::vector<CommandWords> out;
    for (uint32_t a = start; a + 8 <= display_list_end(mem); a += 8) {
        out.emplace_back(mem.u32(a), mem.u32(a + 4));
    }
    return out;
}

FontPages write_font(GameMemory& mem, uint32_t index, const FontSpec& font) {
    namespace t = gamecode::text;
    FontPages out;
    out.pages = mem.alloc(t::page_size * std::max<uint32_t>(1, uint32_t(font.pages.size())));
    for (std::size_t p = 0; p < font.pages.size(); ++p) {
        const FontPageSpec& page = font.pages[p];
        uint32_t codes = uint32_t(page.last) - page.first + 1;
        uint32_t glyphs = mem.alloc(t::glyph_size * codes);
        for (std::size_t g = 0; g < page.glyphs.size() && g < codes; ++g) {
            mem.put_halves(glyphs + t::glyph_size * uint32_t(g),
                           {uint16_t(page.glyphs[g].x0), uint16_t(page.glyphs[g].y0), uint16_t(page.glyphs[g].x1),
                            uint16_t(page.glyphs[g].y1)});
        }
        uint32_t image = mem.alloc(texel_bytes(uint32_t(page.w), uint32_t(page.h), 0));
        out.images.push_back(image);
        mem.row(out.pages, t::page_size, uint32_t(p))
            .u16(t::page_first, page.first)
            .u16(t::page_last, page.last)
            .u16(t::page_w, uint16_t(page.w))
            .u16(t::page_h, uint16_t(page.h))
            .u32(t::page_image, image)
            .u32(t::page_glyphs, glyphs);
    }
    mem.record(t::font_table + t::font_size * index)
        .u8(t::font_height_a, uint8_t(font.height_a))
        .u8(t::font_height_b, uint8_t(font.height_b))
        .u8(t::font_line_gap, uint8_t(font.line_gap))
        .u8(t::font_space_advance, uint8_t(font.space_advance))
        .u8(t::font_spacing, uint8_t(font.spacing))
        .u8(t::font_overlay_dx, uint8_t(font.overlay_dx))
        .u8(t::font_overlay_dy, uint8_t(font.overlay_dy))
        .u8(t::font_page_count, uint8_t(font.pages.size()))
        .u32(t::font_pages, out.pages);
    return out;
}

} // namespace gamecode::testing
