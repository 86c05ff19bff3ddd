// Texture and palette load commands of model drawing, appended at a write pointer held in game
// memory: the SDK's load-block and load-tile sequences by texel format and size, the look-up
// table mode switched only when it changes, and palettes loaded only when they change.
#include "gamecode/main_b/texture_load_commands.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "main_a/draw_2d_calls.hpp"
#include "main_a/rdp_words.hpp"
#include "main_b/draw_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace tl = gamecode::texture_load_commands;
namespace ib = gamecode::image_banks;
namespace d = gamecode::draw_2d;
using namespace gamecode::rdp_words;
using gamecode::draw_calls::CommandWriter;

namespace {

// The texel size a (format, size) pair loads with; formats 0, 2, 3 and 4 only.
uint32_t texel_size(uint32_t format, uint32_t size) {
    switch (format) {
    case d::format_ci:
    case d::format_i:
        return size == d::size_8bit ? d::size_8bit : d::size_4bit;
    case d::format_ia:
        return size == d::size_16bit || size == d::size_8bit ? size : d::size_4bit;
    default:
        return size == d::size_16bit ? d::size_16bit : d::size_32bit;
    }
}

void block_form(CommandWriter& out, uint32_t format, uint32_t size, uint32_t w, uint32_t h, uint32_t data, uint32_t fields) {
    uint32_t load_size = d::size_16bit, count, words, line;
    switch (size) {
    case d::size_4bit:
        count = (w * h + 3) >> 2;
        words = w / 16;
        line = ((w >> 1) + 7) >> 3;
        break;
    case d::size_8bit:
        count = (w * h + 1) >> 1;
        words = w / 8;
        line = (w + 7) >> 3;
        break;
    case d::size_16bit:
        count = w * h;
        words = w / 4;
        line = (2 * w + 7) >> 3;
        break;
    default:
        load_size = d::size_32bit;
        count = w * h;
        words = w / 2;
        line = (2 * w + 7) >> 3;
        break;
    }
    words = words > 1 ? words : 1;
    const uint32_t dxt = (2048 + words - 1) / words;
    const int32_t last = int32_t(count) - 1 < 2047 ? int32_t(count) - 1 : 2047;
    const uint32_t image_bits = format << 21 | load_size << 19;
    out.put(set_texture_image | image_bits, data);
    out.put(set_tile | image_bits, tile_7 | fields);
    out.put(load_sync, 0);
    out.put(load_block, tile_7 | (uint32_t(last) & 0xFFF) << 12 | (dxt & 0xFFF));
    out.put(pipe_sync, 0);
    out.put(set_tile | format << 21 | size << 19 | (line & 0x1FF) << 9, fields);
    out.put(set_tile_size, ((w - 1) & 0x3FF) << 14 | ((h - 1) & 0x3FF) << 2);
}

void tile_form(CommandWriter& out, uint32_t format, uint32_t size, uint32_t w, uint32_t data, uint32_t rect, uint32_t fields) {
    uint8_t* rdram = out.rdram;
    const uint32_t S0 = game_half(rdram, rect + tl::rect_s0) >> 5, T0 = game_half(rdram, rect + tl::rect_t0) >> 5;
    const uint32_t S1 = game_half(rdram, rect + tl::rect_s1) >> 5, T1 = game_half(rdram, rect + tl::rect_t1) >> 5;
    const int32_t n = int32_t(S1) - int32_t(S0) + 1;
    const bool four_bit = size == d::size_4bit;
    const uint32_t image_size = four_bit ? d::size_8bit : size;
    const uint32_t image_width = four_bit ? w >> 1 : w;
    int32_t line;
    switch (size) {
    case d::size_4bit: line = ((n >> 1) + 7) >> 3; break;
    case d::size_8bit: line = (n + 7) >> 3; break;
    default: line = (2 * n + 7) >> 3; break;
    }
    const uint32_t line_bits = (uint32_t(line) & 0x1FF) << 9;
    const uint32_t s_shift = four_bit ? 1 : 2;
    out.put(set_texture_image | format << 21 | image_size << 19 | ((image_width - 1) & 0xFFF), data);
    out.put(set_tile | format << 21 | image_size << 19 | line_bits, tile_7 | fields);
    out.put(load_sync, 0);
    out.put(load_tile | ((S0 << s_shift) & 0xFFF) << 12 | ((T0 * 4) & 0xFFF),
            tile_7 | ((S1 << s_shift) & 0xFFF) << 12 | ((T1 * 4) & 0xFFF));
    out.put(pipe_sync, 0);
    out.put(set_tile | format << 21 | size << 19 | line_bits, fields);
    out.put(set_tile_size | ((S0 * 4) & 0xFFF) << 12 | ((T0 * 4) & 0xFFF), ((S1 * 4) & 0xFFF) << 12 | ((T1 * 4) & 0xFFF));
}

void palette_load(uint8_t* rdram, uint32_t pointer_at, uint32_t record) {
    const uint32_t data = game_word(rdram, record + ib::palette_data);
    uint32_t& loaded = game_word(rdram, tl::palette_loaded);
    if (data == loaded && game_word(rdram, tl::palette_reload_always) == 0) {
        return;
    }
    loaded = data;
    const uint32_t first = game_byte(rdram, record + ib::palette_first);
    const uint32_t last = game_byte(rdram, record + ib::palette_last);
    CommandWriter out{rdram, game_word(rdram, pointer_at)};
    out.put(palette_image, data);
    out.put(tile_sync, 0);
    out.put(0xF500'0100u | first, tile_7);   // texture memory 256 + first entry
    out.put(load_sync, 0);
    out.put(load_tlut, tile_7 | ((last - first) & 0x3FF) << 14);
    out.put(pipe_sync, 0);
    game_word(rdram, pointer_at) = out.at;
}

} // namespace

extern "C" void palette_load_commands_80078190(uint8_t* rdram, GameContext* ctx) {
    palette_load(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}

extern "C" void texture_load_commands_8007825C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t record = a_u32(ctx, reg::s1);
    if (record == 0) {
        return;
    }
    const uint32_t rect = a_u32(ctx, reg::s0), tile_rect = a_u32(ctx, reg::s3);
    const uint32_t palettes = a_u32(ctx, reg::s4), pointer_at = a_u32(ctx, reg::s5);
    CommandWriter out{rdram, game_word(rdram, pointer_at)};
    const uint32_t flags = game_word(rdram, record + ib::image_flags);
    const uint32_t data = game_word(rdram, record + ib::image_data);

    if (!(flags & ib::image_is_texture)) {
        out.put(call_list, data);
    } else {
        const uint32_t w = game_half(rdram, record + ib::image_width), h = game_half(rdram, record + ib::image_height);
        const uint32_t format = game_byte(rdram, record + ib::image_format);
        uint32_t mask_s, mask_t;
        if (rect != 0) {   // the rectangle's 10.5 extent: five mask bits less
            mask_s = d::tile_mask_bits(int32_t(game_half(rdram, rect + tl::rect_s0)) - int32_t(game_half(rdram, rect + tl::rect_s1))) - 5;
            mask_t = d::tile_mask_bits(int32_t(game_half(rdram, rect + tl::rect_t0)) - int32_t(game_half(rdram, rect + tl::rect_t1))) - 5;
        } else {
            mask_s = d::tile_mask_bits(int32_t(w));
            mask_t = d::tile_mask_bits(int32_t(h));
        }
        uint32_t cms = 0, cmt = 0;
        if (flags & ib::image_clamp_s) {
            mask_s = 0;
            cms = 2;
        }
        if (flags & ib::image_mirror_s) {
            cms |= 1;
        }
        if (flags & ib::image_clamp_t) {
            mask_t = 0;
            cmt = 2;
        }
        if (flags & ib::image_mirror_t) {
            cmt += 1;
        }
        const uint32_t fields = cmt << 18 | (mask_t & 0xF) << 14 | cms << 8 | (mask_s & 0xF) << 4;

        uint32_t& lut = game_word(rdram, tl::tlut_mode);
        bool loads = true;
        if (format == d::format_ci) {
            if (lut != 1) {
                out.put(texture_lut, 0x0000'8000u);
                lut = 1;
            }
        } else if (format == d::format_ia || format == d::format_i || format == d::format_rgba) {
            if (lut != 0) {
                out.put(texture_lut, 0);
                lut = 0;
            }
        } else {
            loads = false;   // any other format loads nothing of its own
        }
        if (loads) {
            const uint32_t size = texel_size(format, game_byte(rdram, record + ib::image_texel_size));
            if (rect == 0) {
                block_form(out, format, size, w, h, data, fields);
            } else {
                tile_form(out, format, size, w, data, rect, fields);
            }
        }
    }

    // A tile-size rectangle (or else the texture rectangle) replaces the last command appended,
    // whatever it was.
    const uint32_t size_rect = tile_rect != 0 ? tile_rect : rect;
    if (size_rect != 0) {
        out.at -= 8;
        auto field = [&](uint32_t offset) { return (uint32_t(game_half(rdram, size_rect + offset)) >> 3) & 0xFFF; };
        out.put(set_tile_size | field(tl::rect_s0) << 12 | field(tl::rect_t0), field(tl::rect_s1) << 12 | field(tl::rect_t1));
    }
    game_word(rdram, pointer_at) = out.at;
    const uint32_t palette = game_half(rdram, record + ib::image_palette);
    if (!(palette & ib::image_no_palette) && palettes != 0) {
        palette_load(rdram, pointer_at, palettes + ib::palette_size * palette);
    }
    set_reg(ctx, reg::s2, game_word(rdram, pointer_at));
}
