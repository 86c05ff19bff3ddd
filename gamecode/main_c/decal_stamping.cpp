// Decals: the choice of a slot's own texture or a decal style's image by name, with where and
// how stretched it sits, and the stamp that draws an intensity-alpha decal into a colour-indexed
// texture through the paint work area's remap entries and blend tables, unscaled or resampled.
#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_paint.hpp"
#include "gamecode/main_c/model_banks.hpp"

using namespace gamecode;
using namespace gamecode::car_paint;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace br = gamecode::car_paint::blit_record;

namespace {

constexpr uint32_t string_format_routine = 0x8000'3600u;
constexpr uint32_t object_spawn_routine = 0x8006'01F8u;

uint32_t texture_record(uint8_t* rdram, uint32_t handle) {
    return game_word(rdram, bank_handle::texture_bank_table + 8 * (handle >> 10)) +
           bank_handle::texture_record_size * (handle & bank_handle::entry_mask);
}

// One destination byte under a decal sample of shade sh and coverage cv.
struct Stamp {
    uint8_t* rdram;
    uint32_t work;
    uint32_t table;
    int32_t threshold;

    void apply(uint32_t at, int32_t sh, int32_t cv) const {
        if (cv <= threshold) {
            return;
        }
        const uint32_t d = game_byte(rdram, at);
        const uint32_t mode = game_byte(rdram, work + remap + 2 * d) & 0x0F;
        const int32_t par = game_byte(rdram, work + remap + 2 * d + 1);
        int32_t index;
        switch (mode) {
        case 0: index = (((sh * par + 15) >> 8) << 4) | cv; break;
        case 1: index = 0x100 + ((((sh * par + 15) >> 8) << 4) | cv); break;
        case 2: index = (sh << 4) | cv; break;
        case 3: index = 0x100 + ((sh << 4) | cv); break;
        case 4: index = (sh << 4) | 15; break;
        default: return;   // 5, and the modes the remap never makes
        }
        game_byte(rdram, at) = game_byte(rdram, table + uint32_t(index));
    }
};

// The stamp of the current work area, or none when its level count leaves no coverage to draw.
bool make_stamp(uint8_t* rdram, Stamp& stamp) {
    const uint32_t work = game_word(rdram, paint_work);
    const int32_t m = int32_t(game_word(rdram, work + levels));
    if (m + 1 <= 0) {
        return false;   // never made by the blend build; the game would divide by zero
    }
    stamp = {rdram, work, work + blend_tables + 0x200 * game_word(rdram, work + blit + br::table), 16 / (m + 1) - 1};
    return true;
}

int32_t blit_s32(uint8_t* rdram, uint32_t work, uint32_t field) { return int32_t(game_word(rdram, work + blit + field)); }

struct Range {
    int32_t first, last;
};
Range clip(int32_t at, int32_t size, int32_t limit) { return {at > 0 ? at : 0, std::min(limit - 1, at + size - 1)}; }

// The blit record's sizes and placement.
struct Blit {
    uint32_t destination, decal;
    int32_t width, height, dw, dh, x, y;
};
Blit read_blit(uint8_t* rdram, uint32_t work) {
    return {game_word(rdram, work + blit + br::destination), game_word(rdram, work + blit + br::decal),
            blit_s32(rdram, work, br::destination_width),   blit_s32(rdram, work, br::destination_height),
            blit_s32(rdram, work, br::decal_width),         blit_s32(rdram, work, br::decal_height),
            blit_s32(rdram, work, br::x),                   blit_s32(rdram, work, br::y)};
}

void stamp_unscaled(uint8_t* rdram) {
    Stamp stamp;
    if (!make_stamp(rdram, stamp)) {
        return;
    }
    const auto [destination, decal, width, height, dw, dh, x, y] = read_blit(rdram, stamp.work);
    const Range cols = clip(x, dw, width), rows = clip(y, dh, height);
    for (int32_t r = rows.first; r <= rows.last; ++r) {
        for (int32_t col = cols.first; col <= cols.last; ++col) {
            const uint32_t b = game_byte(rdram, decal + uint32_t((r - y) * dw + (col - x)));
            stamp.apply(destination + uint32_t(r * width + col), int32_t(b >> 4), int32_t(b & 15));
        }
    }
}

void stamp_scaled(uint8_t* rdram) {
    Stamp stamp;
    if (!make_stamp(rdram, stamp)) {
        return;
    }
    const uint32_t w = stamp.work;
    const auto [destination, decal, width, height, dw, dh, x, y] = read_blit(rdram, w);
    const float sx = game_float(rdram, w + blit + br::scale_x), sy = game_float(rdram, w + blit + br::scale_y);
    if (dw <= 0 || dh <= 0) {
        return;
    }
    const int32_t step_x = trunc_to_s32((1.0f / sx) * 256.0f), step_y = trunc_to_s32((1.0f / sy) * 256.0f);
    const int32_t scaled_w = (trunc_to_s32(sx * 256.0f) * dw) >> 8, scaled_h = (trunc_to_s32(sy * 256.0f) * dh) >> 8;
    const Range cols = clip(x, scaled_w, width), rows = clip(y, scaled_h, height);
    const int32_t u0 = x < 0 ? -x * step_x : 0;
    int32_t v = y < 0 ? -y * step_y : 0;
    // The game reads the right and lower neighbours past the decal's last column and row; here
    // the edge repeats, and no sample lies outside the decal.
    auto pixel = [&](int32_t col, int32_t row) {
        col = std::min(col, dw - 1);
        row = std::min(row, dh - 1);
        return int32_t(game_byte(rdram, decal + uint32_t(row * dw + col)));
    };
    for (int32_t r = rows.first; r <= rows.last; ++r, v += step_y) {
        int32_t u = u0;
        for (int32_t col = cols.first; col <= cols.last; ++col, u += step_x) {
            const int32_t fx = u & 255, fy = v & 255;
            const int32_t c0 = u >> 8, r0 = v >> 8;
            const int32_t c00 = pixel(c0, r0), c01 = pixel(c0 + 1, r0), c10 = pixel(c0, r0 + 1), c11 = pixel(c0 + 1, r0 + 1);
            auto weigh = [&](int32_t mask, int shift) {
                const int32_t top = (c00 & mask) * (256 - fx) + (c01 & mask) * fx;
                const int32_t bottom = (c10 & mask) * (256 - fx) + (c11 & mask) * fx;
                return int32_t(int16_t((bottom * fy + top * (256 - fy)) >> shift));
            };
            stamp.apply(destination + uint32_t(r * width + col), weigh(0xF0, 20), weigh(0x0F, 16));
        }
    }
}

// Pairs 2..5: the name format and the axis the stretch applies to, by car id.
struct PairFormat {
    uint32_t format;
    bool axis_x;
};
PairFormat pair_format(uint32_t pair, uint32_t id) {
    auto in = [id](std::initializer_list<uint32_t> ids) {
        for (uint32_t i : ids) {
            if (i == id) return true;
        }
        return false;
    };
    switch (pair) {
    case 2:
        if (in({3, 13, 15})) return {0x800C'F1FCu, true};
        if (in({12, 14})) return {0x800C'F208u, true};
        if (in({16, 17})) return {0x800C'F214u, false};
        return {0x800C'F220u, false};
    case 3:
        if (in({3, 13, 14, 15})) return {0x800C'F22Cu, true};
        if (in({12})) return {0x800C'F238u, true};
        if (in({16})) return {0x800C'F244u, false};
        return {0x800C'F250u, false};
    case 4:
        if (in({0, 3, 16, 17})) return {0x800C'F25Cu, true};
        if (in({2, 8, 9, 10, 12})) return {0x800C'F268u, true};
        if (in({15})) return {0x800C'F274u, true};
        return {0x800C'F280u, true};
    default:
        if (in({2, 4, 5, 7, 11, 13})) return {0x800C'F298u, true};
        if (in({14, 19})) return {0x800C'F28Cu, true};
        return {0x800C'F2A4u, true};
    }
}

} // namespace

extern "C" void decal_noop_80083F48(uint8_t*, GameContext*) {}

extern "C" void decal_stamp_scaled_80083B04(uint8_t* rdram, GameContext*) { stamp_scaled(rdram); }

extern "C" void decal_stamp_80083F50(uint8_t* rdram, GameContext* ctx) {
    const uint32_t work = game_word(rdram, paint_work);
    const int32_t a = int16_t(a_u32(ctx, reg::a0)), b = int16_t(a_u32(ctx, reg::a2));
    if (work == 0 || a < 0 || b < 0) {
        return;
    }
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t target = texture_record(rdram, uint32_t(a)), source = texture_record(rdram, uint32_t(b));
    if (game_byte(rdram, source + 0x14) != 1 || game_byte(rdram, source + 0x15) != 3 || game_byte(rdram, target + 0x14) != 1 ||
        game_byte(rdram, target + 0x15) != 2) {
        return;
    }
    const uint32_t pixels = a_u32(ctx, reg::a1) != 0 ? a_u32(ctx, reg::a1) : game_word(rdram, target + 0x18);
    const uint32_t r = work + blit;
    game_word(rdram, r + br::destination) = pixels;
    game_word(rdram, r + br::destination_copy) = pixels;
    game_word(rdram, r + br::decal) = game_word(rdram, source + 0x18);
    game_word(rdram, r + br::destination_width) = game_half(rdram, target + 0x10);
    game_word(rdram, r + br::destination_height) = game_half(rdram, target + 0x12);
    game_word(rdram, r + br::decal_width) = game_half(rdram, source + 0x10);
    game_word(rdram, r + br::decal_height) = game_half(rdram, source + 0x12);
    game_word(rdram, r + br::x) = a_u32(ctx, reg::a3);
    game_word(rdram, r + br::y) = game_word(rdram, sp + 0x10);
    game_word(rdram, r + br::table) = game_word(rdram, sp + 0x1C);
    const float smallest = game_float(rdram, smallest_scale);
    bool unscaled = true;
    for (uint32_t k = 0; k < 2; ++k) {
        float s = game_float(rdram, sp + 0x14 + 4 * k);
        s = s < smallest ? 1.0f : s > 4.0f ? 4.0f : s;
        game_float(rdram, r + br::scale_x + 4 * k) = s;
        unscaled = unscaled && s == 1.0f;
    }
    if (unscaled) {
        stamp_unscaled(rdram);
    } else {
        GameStackFrame frame(ctx, 0x18);
        decal_stamp_scaled_80083B04(rdram, ctx);
    }
}

extern "C" void decal_select_800843EC(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    const int32_t style = a_s32(ctx, reg::t0);
    const int32_t slot = a_s32(ctx, reg::fp);
    const uint32_t name = a_u32(ctx, reg::s2);
    const uint32_t handle = game_word(rdram, a_u32(ctx, reg::sp) + 0x10);
    const int32_t side = slot / 12, p = slot - 12 * side, pair = p / 2, odd = p - 2 * pair;
    const uint32_t c = uint32_t(car);

    const bool single_view = game_word(rdram, game_mode) == single_view_mode && game_byte(rdram, car_build::single_car_flag) == 0;
    const uint32_t id = single_view ? c % 121 : game_byte(rdram, car_choice_record::address(c) + car_choice_record::car_id);
    const int32_t directory = style == 0 ? int32_t(int8_t(game_half(rdram, car_bank_entry::car_directories + 2 * c))) : -1;

    GameStackFrame frame(ctx, 0x40);
    auto format = [&](uint32_t to, uint32_t fmt, uint32_t a2, uint32_t a3, uint32_t extra) {
        frame.set_stack_arg(rdram, 4, extra);
        set_args(ctx, to, fmt, a2, a3);
        call_by_address(rdram, ctx, string_format_routine);
    };
    if (style == 0) {
        format(name, own_texture_format, game_word(rdram, car_id_names + 4 * id), uint32_t(side), uint32_t(pair + 1));
    } else if (pair < 2) {
        format(name, pair_decal_format, game_word(rdram, style_names + 4 * uint32_t(style)), uint32_t(side),
               uint32_t(pair + 1));
    } else {
        const PairFormat f = pair_format(uint32_t(pair), id);
        format(name, f.format, game_word(rdram, style_names + 4 * uint32_t(style)), 0, 0);
        const uint32_t o = uint32_t(s8_at(rdram, decal_offsets + 6 * id + uint32_t(pair)));
        const float stretch = game_float(rdram, decal_stretches + 24 * id + 4 * uint32_t(pair));
        game_byte(rdram, a_u32(ctx, reg::s3)) = uint8_t(f.axis_x ? o : 0);
        game_byte(rdram, a_u32(ctx, reg::s4)) = uint8_t(f.axis_x ? 0 : o);
        game_float(rdram, a_u32(ctx, reg::s5)) = f.axis_x ? stretch : 1.0f;
        game_float(rdram, a_u32(ctx, reg::s6)) = f.axis_x ? 1.0f : stretch;
    }
    if (odd == 1) {
        // Formatted from a copy: the name is both the source and the destination.
        const uint32_t copy = frame.address(0x20);
        for (uint32_t k = 0;; ++k) {
            const uint8_t ch = game_byte(rdram, name + k);
            game_byte(rdram, copy + k) = ch;
            if (ch == 0 || k == 30) {
                game_byte(rdram, copy + k) = 0;
                break;
            }
        }
        format(name, odd_slot_format, copy, 4, 0);
    }
    set_args(ctx, name, handle, uint32_t(directory), uint32_t(directory));
    call_by_address(rdram, ctx, object_spawn_routine);
    set_reg(ctx, reg::fp, uint32_t(p));
}
