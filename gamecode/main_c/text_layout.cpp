// Text layout: font metrics, glyph widths, line wrapping, one page of a wrapped block, and
// copying and joining strings of the game's two encodings.
#include "gamecode/main_c/text_layout.hpp"

#include <vector>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/hud_objects.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace tl = gamecode::text_layout;

namespace {

constexpr uint32_t text_measure_routine = 0x8007'32ACu;    // a0 text, a1 characters -> v0 width
constexpr uint32_t text_draw_line_routine = 0x8007'2DA4u;  // a0 text, a1 characters
constexpr uint32_t two_byte_marker = 0xFF;
constexpr uint32_t space = 32;

uint32_t current_font(uint8_t* rdram) { return tl::font_table + tl::font_size * game_byte(rdram, tl::current_font); }

int32_t glyph_width(uint8_t* rdram, uint32_t c) {
    const uint32_t font = current_font(rdram);
    const int32_t blank = game_byte(rdram, font + tl::font_space_width);
    if (c == space) {
        return blank;
    }
    if (c == 10) {
        return 0;
    }
    const uint32_t ranges = game_word(rdram, font + tl::font_ranges);
    const uint32_t count = game_byte(rdram, font + tl::font_range_count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t range = ranges + tl::range_size * k;
        const uint32_t first = game_half(rdram, range + tl::range_first);
        if (c < first) {
            return blank;
        }
        if (c > game_half(rdram, range + tl::range_last)) {
            continue;
        }
        const uint32_t glyph = game_word(rdram, range + tl::range_glyphs) + tl::glyph_size * (c - first);
        if (game_half(rdram, glyph + 6) == 0) {
            return blank;
        }
        const int32_t right = s16_at(rdram, glyph + 4);
        return right < 0 ? 0 : right - s16_at(rdram, glyph) + 1;
    }
    return blank;
}

// A string walked in its own encoding.
struct Text {
    uint32_t step;    // bytes a character
    uint32_t first;   // address of the first character

    Text(uint8_t* rdram, uint32_t string)
        : step(game_byte(rdram, string) == two_byte_marker ? 2 : 1), first(string + (step == 2 ? 1 : 0)) {}
    uint32_t at(uint8_t* rdram, uint32_t address) const {
        return step == 2 ? uint32_t(game_byte(rdram, address)) << 8 | game_byte(rdram, address + 1)
                         : game_byte(rdram, address);
    }
};

struct Line {
    uint32_t start, end;   // the line's characters, end excluded
    uint32_t next;         // where the next line starts
    bool last;             // the string ended with this line
};

// One line from `at`: leading spaces skipped; 10 and 13 end it; once it is wider than `width`
// it ends at the first space of the last run of spaces (a word with no space before it is not
// split).
Line next_line(uint8_t* rdram, const Text& text, uint32_t at, int32_t width, int32_t spacing) {
    while (text.at(rdram, at) == space) {
        at += text.step;
    }
    Line line{at, at, at, false};
    int32_t used = 0;
    bool have_break = false, in_spaces = false;
    uint32_t break_at = 0;
    for (;;) {
        const uint32_t c = text.at(rdram, at);
        if (c == 0) {
            line.end = line.next = at;
            line.last = true;
            return line;
        }
        if (c == 10 || c == 13) {
            line.end = at;
            line.next = at + text.step;
            return line;
        }
        used += glyph_width(rdram, c) + (c == space ? 0 : spacing);
        if (c == space && !in_spaces) {
            break_at = at;
            have_break = true;
        }
        in_spaces = c == space;
        at += text.step;
        if (used > width && have_break) {
            line.end = break_at;
            line.next = break_at + text.step;
            return line;
        }
    }
}

int32_t line_count(uint8_t* rdram, int32_t width, uint32_t string) {
    const Text text(rdram, string);
    const int32_t spacing = s8_at(rdram, tl::letter_spacing);
    uint32_t lines = 0;
    for (uint32_t at = text.first; lines < tl::max_lines;) {
        const Line line = next_line(rdram, text, at, width, spacing);
        ++lines;
        if (line.last) {
            break;
        }
        at = line.next;
    }
    return int32_t(lines);
}

int32_t line_height(uint8_t* rdram) {
    const uint32_t font = current_font(rdram);
    return game_byte(rdram, font + tl::font_height) + game_byte(rdram, font + tl::font_extra_height) +
           s8_at(rdram, tl::line_spacing);
}

void draw_line(uint8_t* rdram, GameContext* ctx, const Text& text, const Line& line, int32_t x, int32_t y) {
    // A 2-byte line is handed over as a string of its own: the byte before it becomes the marker.
    const uint32_t string = text.step == 2 ? line.start - 1 : line.start;
    const uint8_t kept = game_byte(rdram, string);
    if (text.step == 2) {
        game_byte(rdram, string) = two_byte_marker;
    }
    const uint32_t characters = (line.end - line.start) / text.step;
    call_args(rdram, ctx, text_measure_routine, string, characters);
    const int32_t width = int32_t(v0_u32(ctx));
    // Right alignment reads the vertical alignment word (kept: no caller asks for it).
    if (int32_t(game_word(rdram, tl::align_horizontal)) == 1) {
        x -= width / 2;
    } else if (int32_t(game_word(rdram, tl::align_vertical)) == 2) {
        x -= width;
    }
    if (int16_t(x) != -32768) {
        game_half(rdram, tl::line_x) = uint16_t(x);
    }
    if (int16_t(y) != -32768) {
        game_half(rdram, tl::line_y) = uint16_t(y);
    }
    call_args(rdram, ctx, text_draw_line_routine, string, characters);
    game_byte(rdram, string) = kept;
}

struct BlockArgs {
    int32_t x, y, width, height, page, blank_lines;
    uint32_t string;
};

void block_draw(uint8_t* rdram, GameContext* ctx, const BlockArgs& a) {
    const int32_t h = line_height(rdram);
    const int32_t spacing = s8_at(rdram, tl::letter_spacing);
    int32_t y = a.y;
    const int32_t vertical = int32_t(game_word(rdram, tl::align_vertical));
    if (vertical != 3) {
        const int32_t block = line_count(rdram, a.width, a.string) * h;
        if (block <= a.height) {
            y = vertical == 1 ? a.y - block / 2 : a.y - block;
        }
    }
    int32_t bottom = y + a.height;
    int32_t page = 0;
    if (a.page < 0) {
        page = a.page;
        bottom += h;
    }
    int32_t reserve = page < a.page ? h : 0;
    int32_t index = 0;
    const Text text(rdram, a.string);
    for (uint32_t at = text.first;;) {
        const Line line = next_line(rdram, text, at, a.width, spacing);
        if (page >= a.page && index >= a.blank_lines) {
            draw_line(rdram, ctx, text, line, a.x, y);
        }
        index += page >= a.page ? 1 : 0;
        y += h;
        if (line.last) {
            return;
        }
        at = line.next;
        if (y > bottom - h - reserve) {
            ++page;
            y = a.y;
            if (page > a.page) {
                return;
            }
            if (page == a.page) {
                reserve = 0;
            }
        }
    }
}

// Characters of a string as 16-bit codes, the marker left out.
std::vector<uint32_t> characters_of(uint8_t* rdram, uint32_t string, uint32_t limit) {
    const Text text(rdram, string);
    std::vector<uint32_t> out;
    for (uint32_t at = text.first; out.size() < limit; at += text.step) {
        const uint32_t c = text.at(rdram, at);
        if (c == 0) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

uint32_t put_pairs(uint8_t* rdram, uint32_t at, const std::vector<uint32_t>& characters) {
    for (uint32_t c : characters) {
        game_byte(rdram, at) = uint8_t(c >> 8);
        game_byte(rdram, at + 1) = uint8_t(c);
        at += 2;
    }
    return at;
}

void concat(uint8_t* rdram, GameContext* ctx, uint32_t destination, uint32_t source) {
    const bool wide_destination = game_byte(rdram, destination) == two_byte_marker;
    const bool wide_source = game_byte(rdram, source) == two_byte_marker;
    if (!wide_destination && !wide_source) {
        uint32_t at = destination;
        while (game_byte(rdram, at) != 0) {
            ++at;
        }
        set_args(ctx, at, source);
        string_copy_800601C4(rdram, ctx);
        return;
    }
    uint32_t at = destination + 1;
    std::vector<uint32_t> source_characters;
    if (wide_destination) {
        while (game_byte(rdram, at) != 0 || game_byte(rdram, at + 1) != 0) {
            at += 2;
        }
        source_characters = characters_of(rdram, source, UINT32_MAX);
    } else {
        // The game rewrites the destination through a 264-byte stack buffer and overran it (and
        // its caller's frame) for longer texts: the joined text is cut at 263 characters.
        const std::vector<uint32_t> kept = characters_of(rdram, destination, tl::joined_text_limit);
        game_byte(rdram, destination) = two_byte_marker;
        at = put_pairs(rdram, at, kept);
        source_characters = characters_of(rdram, source, tl::joined_text_limit - uint32_t(kept.size()));
    }
    at = put_pairs(rdram, at, source_characters);
    game_byte(rdram, at) = 0;
    game_byte(rdram, at + 1) = 0;
}

} // namespace

extern "C" void text_level_set_80093FA8(uint8_t* rdram, GameContext* ctx) {
    const float level = ctx->fpr[12].fl;
    game_float(rdram, tl::text_level) = level;
    uint32_t& mode = game_word(rdram, tl::text_mode_word);
    mode = level > 0.0f ? mode | tl::level_bit : mode & ~tl::level_bit;
}

extern "C" void font_height_get_80094164(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_byte(rdram, current_font(rdram) + tl::font_height));
}

extern "C" void text_align_set_800950BC(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, tl::align_horizontal) = a_u32(ctx, reg::a0);
    game_word(rdram, tl::align_vertical) = a_u32(ctx, reg::a1);
}

extern "C" void glyph_width_get_800950D0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(glyph_width(rdram, a_u32(ctx, reg::a0) & 0xFFFF)));
}

extern "C" void font_letter_spacing_get_800951C4(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(s8_at(rdram, tl::letter_spacing)));
}

extern "C" void text_line_count_800951D0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(line_count(rdram, int16_t(a_u32(ctx, reg::a0)), a_u32(ctx, reg::a1))));
}

extern "C" void font_line_spacing_get_80095388(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(s8_at(rdram, tl::line_spacing)));
}

extern "C" void font_extra_height_get_80095394(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_byte(rdram, current_font(rdram) + tl::font_extra_height));
}

extern "C" void text_line_height_get_800953B0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(line_height(rdram)));
}

extern "C" void text_block_draw_800953F0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    const BlockArgs args{int16_t(a_u32(ctx, reg::a0)),
                         int16_t(a_u32(ctx, reg::a1)),
                         int16_t(a_u32(ctx, reg::a2)),
                         int16_t(a_u32(ctx, reg::a3)),
                         int16_t(game_word(rdram, sp + 16)),
                         int16_t(game_word(rdram, sp + 20)),
                         game_word(rdram, sp + 24)};
    GameStackFrame frame(ctx, 0x58);
    block_draw(rdram, ctx, args);
}

extern "C" void text_concat_80095DF0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t destination = a_u32(ctx, reg::a0);
    concat(rdram, ctx, destination, a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, destination);
}

extern "C" void text_copy_80095F98(uint8_t* rdram, GameContext* ctx) {
    const uint32_t destination = a_u32(ctx, reg::a0), source = a_u32(ctx, reg::a1);
    if (game_byte(rdram, source) == two_byte_marker) {
        game_byte(rdram, destination) = two_byte_marker;
        for (uint32_t k = 1;; k += 2) {
            const uint8_t high = game_byte(rdram, source + k), low = game_byte(rdram, source + k + 1);
            game_byte(rdram, destination + k) = high;
            game_byte(rdram, destination + k + 1) = low;
            if (high == 0 && low == 0) {
                break;
            }
        }
    } else {
        string_copy_800601C4(rdram, ctx);
    }
    set_reg(ctx, reg::v0, destination);
}
