#pragma once
// A synthetic two-page font as font 0 of the font table, a second font as font 1, a style table,
// and a display list being built, for the text system's tests.
//
// Font 0: line advance 6 + 2 + 3, space 4, spacing 1, overlays moved by (1, -3).
//   page 0, codes 'A'..'D' in a 32 x 16 image: A (0,0)-(7,7), B (8,0)-(15,7), C (16,0)-(21,9),
//           D without a glyph;
//   page 1, codes '^'..'c' in a 64 x 8 image: '^' an overlay glyph (0,0) to right edge 3, '_'
//           and '`' without glyphs, a (8,0)-(13,7), b (16,0)-(23,7), c (24,0)-(31,7).
#include <cstdint>
#include <vector>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/main_b/text.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

namespace gamecode::testing {

inline FontSpec test_font() {
    FontSpec f;
    f.height_a = 6;
    f.height_b = 2;
    f.line_gap = 3;
    f.space_advance = 4;
    f.spacing = 1;
    f.overlay_dx = 1;
    f.overlay_dy = -3;
    f.pages = {
        {'A', 'D', 32, 16, {{0, 0, 7, 7}, {8, 0, 15, 7}, {16, 0, 21, 9}, {0, 0, 0, 0}}},
        {'^', 'c', 64, 8, {{0, 0, -3, 2}, {}, {}, {8, 0, 13, 7}, {16, 0, 23, 7}, {24, 0, 31, 7}}},
    };
    return f;
}

struct TextScene {
    FontPages font;
    uint32_t list = 0;   // the display list's start

    explicit TextScene(GameMemory& mem) {
        namespace t = gamecode::text;
        font = write_font(mem, 0, test_font());
        FontSpec other = test_font();
        other.line_gap = 9;
        other.spacing = 5;
        write_font(mem, 1, other);
        // Styles 0..20: colour 0 = (id, 2 id, 3 id, 255), colour 1 = (255 - id, 0, id, 128).
        for (uint32_t id = 0; id <= 20; ++id) {
            mem.put_bytes(t::style_table + 8 * id, {uint8_t(id), uint8_t(2 * id), uint8_t(3 * id), 255,
                                                     uint8_t(255 - id), 0, uint8_t(id), 128});
        }
        mem.put_u8(t::letter_spacing, 1);
        mem.put_u8(t::line_gap, 3);
        mem.put_f32(t::level, -1.0f);
        mem.put_u32(t::render_flags, 1);
        mem.put_bytes(t::colors, {230, 230, 230, 255, 230, 230, 230, 255});
        list = start_display_list(mem, 0x8000);
    }
};

// What a decoded list drew: each texture rectangle as its pixels (one-cycle form, lower-right
// exclusive) and texel origin, and each texture image loaded.
struct DrawnGlyph {
    int32_t x, y, w, h;
    uint32_t s, t;
    bool operator==(const DrawnGlyph&) const = default;
};
inline std::vector<DrawnGlyph> drawn_glyphs(const std::vector<DlCommand>& list) {
    std::vector<DrawnGlyph> out;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].name != "G_TEXRECT") continue;
        const DlCommand& r = list[i];
        int32_t x = int32_t(r.field("ulx")) / 4, y = int32_t(r.field("uly")) / 4;
        out.push_back({x, y, int32_t(r.field("lrx")) / 4 - x, int32_t(r.field("lry")) / 4 - y, list[i + 1].w1 >> 21,
                       (list[i + 1].w1 & 0xFFFF) >> 5});
    }
    return out;
}
inline std::vector<uint32_t> loaded_images(const std::vector<DlCommand>& list) {
    std::vector<uint32_t> out;
    for (const DlCommand& c : list)
        if (c.name == "G_SETTIMG") out.push_back(c.w1);
    return out;
}

} // namespace gamecode::testing
