// Texture loads of the 2-D drawing: an image, or a rectangle of it, put into texture memory at
// address 0 with the SDK's load-block (whole width) or load-tile (region) sequence, skipped when
// the same region is loaded already.
#include "gamecode/hook_natives.hpp"
#include "main_a/draw_2d_calls.hpp"
#include "main_a/rdp_words.hpp"

using namespace gamecode;
using ozarur::game_half;
using ozarur::game_word;
namespace d = gamecode::draw_2d;
using namespace gamecode::rdp_words;

namespace gamecode::draw_2d {

namespace {

// How one (format, size) pair loads: the texel size it is drawn with and the format number of
// the commands (format 5 is colour-indexed).
struct Layout {
    uint32_t command_format;
    uint32_t texel_size;   // size_4bit .. size_32bit
};

// Formats outside 0, 2, 3, 4 and 5 load nothing.
bool layout_of(uint32_t format, uint32_t size, Layout& out) {
    switch (format) {
    case format_rgba:
        out = {format_rgba, size == size_16bit ? size_16bit : size_32bit};
        return true;
    case format_ci:
    case format_ci_two_tiles:
        out = {format_ci, size == size_8bit ? size_8bit : size_4bit};
        return true;
    case format_ia:
        out = {format_ia, size == size_16bit || size == size_8bit ? size : size_4bit};
        return true;
    case format_i:
        out = {format_i, size == size_8bit ? size_8bit : size_4bit};
        return true;
    default:
        return false;
    }
}

uint32_t mask_fields(uint32_t mask_t, uint32_t mask_s) { return (mask_t & 0xF) << 14 | (mask_s & 0xF) << 4; }

// The load-block sequence of a whole-width load: 4- and 8-bit texels load as 16-bit ones.
uint32_t block_load(uint8_t* rdram, const TextureLoad& in, const Layout& l, uint32_t address, int32_t rows,
                    uint32_t mask_s, uint32_t mask_t) {
    const uint32_t W = in.width;
    const uint32_t texels = W * uint32_t(rows);
    int32_t count;         // texels of the load, counted in load-size units
    uint32_t row_bytes;
    uint32_t line_bytes;   // the 32-bit tile line counts 2 bytes a texel (its halves lie apart)
    uint32_t load_size = size_16bit;
    switch (l.texel_size) {
    case size_4bit:
        count = int32_t((texels + 3) >> 2);
        row_bytes = line_bytes = W / 2;
        break;
    case size_8bit:
        count = int32_t((texels + 1) >> 1);
        row_bytes = line_bytes = W;
        break;
    case size_16bit:
        count = int32_t(texels);
        row_bytes = line_bytes = 2 * W;
        break;
    default:
        count = int32_t(texels);
        row_bytes = 4 * W;
        line_bytes = 2 * W;
        load_size = size_32bit;
        break;
    }
    const uint32_t words = row_bytes / 8 > 1 ? row_bytes / 8 : 1;
    const uint32_t dxt = (2048 + words - 1) / words;
    const int32_t last = count - 1 < 0x7FF ? count - 1 : 0x7FF;
    const uint32_t line = (line_bytes + 7) >> 3;
    const uint32_t image_bits = l.command_format << 21 | load_size << 19;
    emit(rdram, set_texture_image | image_bits, address);
    emit(rdram, set_tile | image_bits, tile_7 | mask_fields(mask_t, mask_s));
    emit(rdram, load_sync, 0);
    emit(rdram, load_block, tile_7 | (uint32_t(last) & 0xFFF) << 12 | (dxt & 0xFFF));
    emit(rdram, pipe_sync, 0);
    emit(rdram, set_tile | l.command_format << 21 | l.texel_size << 19 | (line & 0x1FF) << 9,
         (in.palette & 0xF) << 20 | mask_fields(mask_t, mask_s));
    const uint32_t size_w0 = set_tile_size | (in.s0 & 0x3FF) << 14 | (in.t0 & 0x3FF) << 2;
    emit(rdram, size_w0, ((in.s0 + W - 1) << 14 & 0xFF'C000u) | ((uint32_t(int32_t(in.t0) + rows) * 4 - 4) & 0xFFC));
    return size_w0;
}

// The load-tile sequence of a region: 4-bit texels load as 8-bit ones of half the width.
uint32_t tile_load(uint8_t* rdram, const TextureLoad& in, const Layout& l, uint32_t mask_s, uint32_t mask_t) {
    const int32_t columns = int32_t(in.s1) - int32_t(in.s0) + 1;
    const bool four_bit = l.texel_size == size_4bit;
    uint32_t load_size = l.texel_size, image_width = in.width, line;
    switch (l.texel_size) {
    case size_4bit:
        load_size = size_8bit;
        image_width = in.width >> 1;
        line = uint32_t(((columns >> 1) + 7) >> 3);
        break;
    case size_8bit:
        line = uint32_t((columns + 7) >> 3);
        break;
    default:
        line = uint32_t((columns * 2 + 7) >> 3);
        break;
    }
    auto column = [&](uint32_t x) { return four_bit ? (x << 1) & 0xFFE : (x << 2) & 0xFFC; };
    const uint32_t tile_bits = (line & 0x1FF) << 9;
    emit(rdram, set_texture_image | l.command_format << 21 | load_size << 19 | ((image_width - 1) & 0xFFF), in.image);
    emit(rdram, set_tile | l.command_format << 21 | load_size << 19 | tile_bits, tile_7 | mask_fields(mask_t, mask_s));
    emit(rdram, load_sync, 0);
    emit(rdram, load_tile | column(in.s0) << 12 | ((in.t0 << 2) & 0xFFC), tile_7 | column(in.s1) << 12 | ((in.t1 << 2) & 0xFFC));
    emit(rdram, pipe_sync, 0);
    emit(rdram, set_tile | l.command_format << 21 | l.texel_size << 19 | tile_bits,
         (in.palette & 0xF) << 20 | mask_fields(mask_t, mask_s));
    const uint32_t size_w0 = set_tile_size | ((in.s0 << 2) & 0xFFC) << 12 | ((in.t0 << 2) & 0xFFC);
    emit(rdram, size_w0, (in.s1 & 0x3FF) << 14 | ((in.t1 << 2) & 0xFFC));
    return size_w0;
}

} // namespace

uint32_t tile_mask_bits(int32_t count) {
    const int64_t n = count < 0 ? -int64_t(count) : count;
    if (n > 512) return 10;
    if (n > 256) return 9;
    if (n > 128) return 8;
    if (n > 64) return 7;
    if (n > 32) return 6;
    if (n > 16) return 5;
    if (n > 8) return 4;
    if (n > 4) return 3;
    if (n > 2) return 2;
    return n == 2 ? 1 : 0;
}

uint32_t texture_load(uint8_t* rdram, GameContext* ctx, const TextureLoad& in) {
    vessik::fonts::dump_font_tables_hook(rdram, ctx);
    const uint32_t W = in.width, format = in.format;
    uint32_t address = in.image;
    int32_t rows = int32_t(in.height);
    uint64_t key = 0;
    if (in.region == 0) {
        switch (in.size) {   // rows before t0, in bytes
        case size_4bit: address += (W * in.t0) / 2; break;
        case size_8bit: address += W * in.t0; break;
        case size_16bit: address += 2 * W * in.t0; break;
        case size_32bit: address += 4 * W * in.t0; break;
        default: break;
        }
        rows = int32_t(in.t1) - int32_t(in.t0) + 1;
    } else {
        key = uint64_t(in.s0) << 48 | uint64_t(in.t0) << 32 | uint64_t(in.s1) << 16 | in.t1;
    }

    const uint32_t flags = game_word(rdram, render_flags);
    int32_t mode = -1;
    if (format == format_rgba || format == format_ci) {
        mode = (flags & flag_alpha_compare) ? 0 : 1;
        if (flags & (flag_mirror_s | flag_mirror_t | flag_prim_depth | flag_half_step)) {
            mode = 1;
        }
    } else if (format == format_ci_two_tiles) {
        mode = 4;
    } else if (format == format_ia || format == format_i) {
        if (format == format_ia) {
            render_flags_set(rdram, flag_prim_alpha);
        }
        mode = (flags & flag_alpha_compare) ? 2 : 3;
    }
    if (mode >= 0 && mode != int32_t(game_word(rdram, render_mode))) {
        render_mode_set(rdram, mode);
    }

    const bool cached = game_word(rdram, texture_cache_address) == address &&
                        ozarur::game_dword(rdram, texture_cache_bounds) == key;
    if (!cached) {
        uint32_t mask_s, mask_t;
        if (in.region == 0) {
            mask_s = tile_mask_bits(int32_t(W));
            mask_t = tile_mask_bits(rows);
        } else {
            mask_s = tile_mask_bits(int32_t(in.s0) - int32_t(in.s1));
            mask_t = tile_mask_bits(int32_t(in.t0) - int32_t(in.t1));
        }
        uint32_t& lut = game_word(rdram, tlut_mode);
        if (format == format_ci || format == format_ci_two_tiles) {
            if (lut != 1) {
                emit(rdram, texture_lut, 0x0000'8000u);
                lut = 1;
            }
        } else if (format == format_rgba || format == format_ia || format == format_i) {
            if (lut != 0) {
                emit(rdram, texture_lut, 0);
                lut = 0;
            }
        }
        Layout layout;
        if (layout_of(format, in.size, layout)) {
            uint32_t size_w0 = in.region == 0 ? block_load(rdram, in, layout, address, rows, mask_s, mask_t)
                                              : tile_load(rdram, in, layout, mask_s, mask_t);
            if (format == format_ci_two_tiles && in.size == size_8bit) {
                // Tile 1: the same texels as a 4-bit CI tile one mask step wider, shift 15.
                emit(rdram, 0xF540'0000u | (((W + 7) >> 3) & 0x1FF) << 9,
                     tile_1 | (in.palette & 0xF) << 20 | (mask_t & 0xF) << 14 | ((mask_s * 16 + 16) & 0xFF) | 0xF);
                emit(rdram, size_w0, tile_1 | (((in.s0 + W - 1) << 14) & 0xFF'C000u) |
                                         ((uint32_t(int32_t(in.t0) + rows) * 4 - 4) & 0xFFC));
            }
        }
        // An unknown format still takes the cache words (kept).
        game_word(rdram, texture_cache_address) = address;
        ozarur::game_dword(rdram, texture_cache_bounds, key);
    }
    vessik::fonts::dump_images_hook(rdram, ctx);
    return uint32_t(rows);
}

} // namespace gamecode::draw_2d

extern "C" void tile_mask_bits_80055868(uint8_t* rdram, GameContext* ctx) {
    (void)rdram;
    set_reg(ctx, reg::v0, d::tile_mask_bits(a_s32(ctx, reg::a0)));
}

extern "C" void texture_load_80055F78(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    auto low_half = [&](int word) { return uint32_t(game_half(rdram, sp + 4 * uint32_t(word - 1) + 2)); };
    d::TextureLoad in;
    in.image = a_u32(ctx, reg::a0);
    in.format = a_u32(ctx, reg::a1);
    in.size = a_u32(ctx, reg::a2);
    in.width = a_u32(ctx, reg::a3) & 0xFFFF;
    in.height = low_half(5);
    in.s0 = low_half(6);
    in.t0 = low_half(7);
    in.s1 = low_half(8);
    in.t1 = low_half(9);
    in.palette = low_half(10);
    in.region = game_word(rdram, sp + 40);
    uint32_t rows = d::texture_load(rdram, ctx, in);
    if (in.region == 0) {
        game_half(rdram, sp + 18) = uint16_t(rows);   // the row count over the height argument (kept)
    }
}
