// Text measuring and drawing: byte lengths of one- and two-byte texts, widths in the current
// font, alignment, and glyphs drawn as 1:1 textured rectangles from the font's page images.
#include "gamecode/hook_natives.hpp"
#include "main_a/draw_2d_calls.hpp"
#include "main_b/text_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace tx = gamecode::text;
namespace d = gamecode::draw_2d;

namespace gamecode::text {

namespace {


// A text's characters: one byte each, or two (high byte first) after a 0xFF marker.
struct Cursor {
    uint32_t at;
    uint32_t size;

    Cursor(uint8_t* rdram, uint32_t text) {
        const bool two_byte = game_byte(rdram, text) == two_byte_marker;
        at = two_byte ? text + 1 : text;
        size = two_byte ? 2 : 1;
    }
    uint32_t code(uint8_t* rdram) const {
        return size == 2 ? uint32_t(game_byte(rdram, at)) << 8 | game_byte(rdram, at + 1) : game_byte(rdram, at);
    }
    void next() { at += size; }
};

uint32_t current_font(uint8_t* rdram) { return font_table + font_size * game_byte(rdram, text::font); }

// The pages of a font.
struct Pages {
    uint32_t first;   // the first page record
    uint32_t count;
    Pages(uint8_t* rdram, uint32_t font)
        : first(game_word(rdram, font + font_pages)), count(game_byte(rdram, font + font_page_count)) {}
};

// The glyph record of a code, or 0: pages are sorted, so a code below a page's first is in no
// later page either. `page` receives the page's index.
uint32_t find_glyph(uint8_t* rdram, const Pages& font_pages, uint32_t code, uint32_t& page) {
    const uint32_t count = font_pages.count;
    const uint32_t pages = font_pages.first;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = pages + page_size * i;
        const uint32_t first = game_half(rdram, p + page_first);
        if (code < first) {
            return 0;
        }
        if (code <= game_half(rdram, p + page_last)) {
            page = i;
            return game_word(rdram, p + page_glyphs) + glyph_size * (code - first);
        }
    }
    return 0;
}

void load_page(uint8_t* rdram, GameContext* ctx, uint32_t page) {
    const uint32_t w = game_half(rdram, page + page_w), h = game_half(rdram, page + page_h);
    d::TextureLoad load;
    load.image = game_word(rdram, page + page_image);
    load.format = d::format_i;
    load.size = d::size_4bit;
    load.width = w;
    load.height = h;
    load.s1 = (w - 1) & 0xFFFF;
    load.t1 = (h - 1) & 0xFFFF;
    d::texture_load(rdram, ctx, load);
}

} // namespace

int32_t byte_length(uint8_t* rdram, uint32_t text, int32_t limit) {
    if (game_byte(rdram, text) == two_byte_marker) {
        int32_t count = 0;
        for (uint32_t at = text + 1;; at += 2) {
            if (game_byte(rdram, at) == 0 && game_byte(rdram, at + 1) == 0) {
                return 1 + 2 * (count + 1);   // the marker, the characters and the terminating pair
            }
            ++count;
            if (limit >= 0 && count >= (limit > 1 ? limit : 1)) {
                return 1 + 2 * count;
            }
        }
    }
    if (game_byte(rdram, text) == 0) {
        return 1;
    }
    const int32_t wanted = limit < 0 ? -1 : (limit > 1 ? limit : 1);
    int32_t count = 0;
    while (game_byte(rdram, text + uint32_t(count)) != 0) {
        ++count;
        if (count == wanted) {
            return count;
        }
    }
    return count + 1;
}

int32_t measure(uint8_t* rdram, uint32_t text, int32_t limit) {
    const int32_t spacing = s8_at(rdram, letter_spacing);
    if (limit == 0) {
        return -spacing;
    }
    const uint32_t font = current_font(rdram);
    const Pages pages(rdram, font);
    const int32_t space_advance = s8_at(rdram, font + font_space_advance);
    int32_t width = 0, count = 0;
    for (Cursor c(rdram, text);; c.next()) {
        const uint32_t code = c.code(rdram);
        if (code == 0 || code == newline) {   // lines after a newline are not measured
            break;
        }
        uint32_t page = 0;
        const uint32_t glyph = code == space ? 0 : find_glyph(rdram, pages, code, page);
        if (glyph != 0 && game_half(rdram, glyph + 6) != 0) {
            const int32_t x0 = s16_at(rdram, glyph), x1 = s16_at(rdram, glyph + 4);
            if (x1 >= 0) {
                width += x1 - x0 + spacing + 1;
            }   // an overlay glyph takes no room
        } else {
            width += space_advance;
        }
        ++count;
        if (limit >= 0 && count == limit) {
            break;
        }
    }
    return width - spacing;   // no spacing after the last glyph
}

void draw_now(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t byte_limit) {
    const int32_t mx = s16_at(rdram, d::screen_margin_x), my = s16_at(rdram, d::screen_margin_y);
    d::clip_rect_set(rdram, mx, my, 319 - mx, 239 - my);
    const uint32_t flags = game_word(rdram, render_flags);
    d::render_flags_set(rdram, flags);
    d::render_flags_clear(rdram, ~flags);
    game_word(rdram, d::render_state_key) = 0;   // the colours are loaded on every draw
    d::render_state_set(rdram, colors, d::format_i, d::size_4bit, 0);

    const uint32_t font = current_font(rdram);
    const Pages pages(rdram, font);
    load_page(rdram, ctx, pages.first);
    uint32_t loaded = 0;

    Cursor c(rdram, text);
    const int32_t marker = c.size == 2 ? 1 : 0;
    const int32_t home_x = s16_at(rdram, text::x);
    int32_t x = home_x, y = s16_at(rdram, text::y);
    int32_t consumed = 0;
    if (byte_limit == 0) {
        return;
    }
    // The font's metrics and the spacing, as they stand for this draw.
    const int32_t space_advance = s8_at(rdram, font + font_space_advance);
    // A newline takes the font's own gap, not text_line_gap.
    const int32_t line_advance = s8_at(rdram, font + font_height_a) + s8_at(rdram, font + font_height_b) +
                                 s8_at(rdram, font + font_line_gap);
    const int32_t dx = s8_at(rdram, font + font_overlay_dx), dy = s8_at(rdram, font + font_overlay_dy);
    const int32_t spacing = s8_at(rdram, letter_spacing);
    for (uint32_t code = c.code(rdram); code != 0; code = c.code(rdram)) {
        if (code == space) {
            x += space_advance;
        } else if (code == newline) {
            y += line_advance;
            x = home_x;
        } else {
            uint32_t page = 0;
            const uint32_t glyph = find_glyph(rdram, pages, code, page);
            const int32_t y1 = glyph != 0 ? s16_at(rdram, glyph + 6) : 0;
            if (y1 == 0) {
                x += space_advance;
            } else {
                if (page != loaded) {
                    load_page(rdram, ctx, pages.first + page_size * page);
                    loaded = page;
                }
                const int32_t x0 = s16_at(rdram, glyph), y0 = s16_at(rdram, glyph + 2), x1 = s16_at(rdram, glyph + 4);
                const bool overlay = x1 < 0;   // an accent over the previous character
                if (overlay) {
                    x += dx;
                    y += dy;
                }
                const int32_t right = overlay ? -x1 : x1;
                d::texture_rect_draw(rdram, x, y, x + right - x0, y + y1 - y0, x0, y0);
                if (overlay) {
                    x -= dx;
                    y -= dy;
                } else {
                    x += x1 - x0 + spacing + 1;
                }
            }
        }
        c.next();
        consumed += int32_t(c.size);
        if (byte_limit >= 0 && consumed + marker >= byte_limit) {
            break;
        }
    }
}

void draw_string(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t limit) {
    // Not 0.0 or more (also a NaN): recorded for the text script.
    if (!(game_float(rdram, record_mode) >= 0.0f)) {
        record(rdram, ctx, text, limit);
        return;
    }
    draw_now(rdram, ctx, text, int16_t(byte_length(rdram, text, limit)));
}

void draw(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, uint32_t text) {
    set_args(ctx, uint32_t(x), uint32_t(y), text);
    hud_text_place_hook(rdram, ctx);
    x = int16_t(a_u32(ctx, reg::a0));
    y = int16_t(a_u32(ctx, reg::a1));
    switch (int32_t(game_word(rdram, align))) {
    case 1:
        x = int16_t(uint32_t(x) - (uint32_t(measure(rdram, text, -1)) >> 1));
        break;
    case 2:
        x = int16_t(x - measure(rdram, text, -1));
        break;
    default:
        break;
    }
    // The keep test comes after the alignment: with alignment 1 or 2 an x of -32768 is shifted
    // by the width and stored (kept).
    if (x != keep_position) {
        game_half(rdram, text::x) = uint16_t(x);
    }
    if (y != keep_position) {
        game_half(rdram, text::y) = uint16_t(y);
    }
    draw_string(rdram, ctx, text, -1);
}

} // namespace gamecode::text

extern "C" void text_byte_length_80072934(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(tx::byte_length(rdram, a_u32(ctx, reg::a0), int16_t(a_u32(ctx, reg::a1)))));
}

extern "C" void text_draw_now_80072A38(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x48);
    tx::draw_now(rdram, ctx, a_u32(ctx, reg::s0), int16_t(a_u32(ctx, reg::s7)));
}

extern "C" void text_draw_string_80072DA4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x58);
    tx::draw_string(rdram, ctx, a_u32(ctx, reg::a0), int16_t(a_u32(ctx, reg::a1)));
}

extern "C" void text_measure_800732AC(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(tx::measure(rdram, a_u32(ctx, reg::a0), int16_t(a_u32(ctx, reg::a1)))));
}

extern "C" void text_right_aligned_x_8007347C(uint8_t* rdram, GameContext* ctx) {
    const int32_t width = tx::measure(rdram, a_u32(ctx, reg::a0), -1);
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t(a_s32(ctx, reg::a1) - width))));
}

extern "C" void text_centered_x_800734AC(uint8_t* rdram, GameContext* ctx) {
    // The width is halved as an unsigned number (kept): an empty text's -1 gives 0x7FFFFFFF.
    const uint32_t half = uint32_t(tx::measure(rdram, a_u32(ctx, reg::a0), -1)) >> 1;
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t(a_u32(ctx, reg::a1) - half))));
}

extern "C" void text_draw_800734E0(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    tx::draw(rdram, ctx, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), a_u32(ctx, reg::a2));
}

extern "C" void text_draw_styled_80073FBC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t x = a_u32(ctx, reg::a0), y = a_u32(ctx, reg::a1), style = a_u32(ctx, reg::a2), text = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x20);
    tx::style_set(rdram, ctx, int32_t(style));
    tx::draw(rdram, ctx, int32_t(x), int32_t(y), text);
}
