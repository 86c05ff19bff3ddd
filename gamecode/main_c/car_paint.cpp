// Car paint: the base car palette copied and greyed where a style is off, the entries of the
// car's paint areas tinted with the chosen colours at their own brightness, spare entries filled
// with paint and decal colours blended by shade and coverage, the decals stamped through the blend
// tables, and the palette stored in the car's palette record.
#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_paint.hpp"
#include "gamecode/main_c/model_banks.hpp"

using namespace gamecode;
using namespace gamecode::car_paint;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t arena_release_routine = 0x8008'39C8u;
constexpr uint32_t memory_copy_routine = 0x8000'7610u;

constexpr uint32_t red = 0xF800, green = 0x07C0, blue = 0x003E;

uint32_t luminance(uint32_t c) {
    uint32_t r5 = (c >> 11) & 31, g5 = (c >> 6) & 31;
    return ((3 * r5 + 4 * g5 + (c & 0x3E)) * 234) >> 8;
}

uint32_t blend(int32_t w, uint32_t x, uint32_t y) {
    if (w == 0) {
        return x;
    }
    if (w >= 255) {
        return y;
    }
    uint32_t out = 1;
    for (uint32_t field : {red, green, blue}) {
        int32_t v = (int32_t(x & field) * (255 - w) + int32_t(y & field) * w) >> 8;
        out |= uint32_t(v) & field;
    }
    return out;
}

uint32_t tint(uint32_t x, uint32_t b) {
    uint32_t l = luminance(b & 0xFFFF);
    uint32_t out = b & 1;
    for (uint32_t field : {red, green, blue}) {
        out |= (((x & field) * l) >> 8) & field;
    }
    return out;
}

uint16_t grey(uint16_t c) {
    int32_t v = int32_t(float((c >> 8) & 0xF8) * 1.25f);
    if (v >= 256) {
        return 0xFFFF;
    }
    return uint16_t(((v & 0xF8) << 8) | ((v << 3) & 0x7C0) | ((v >> 2) & 0x3E) | 1);
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t arena_alloc(uint8_t* rdram, GameContext* ctx, int32_t size) {
    set_args(ctx, uint32_t(size), 0);
    arena_alloc_80083A0C(rdram, ctx);
    return v0_u32(ctx);
}

void remap_init(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t t, uint32_t d) {
    GameStackFrame frame(ctx, 0x20);
    game_word(rdram, source_palette) = s;
    game_word(rdram, target_palette) = t;
    const uint32_t work = arena_alloc(rdram, ctx, int32_t(work_size));
    game_word(rdram, paint_work) = work;
    if (d == 0) {
        for (uint32_t i = 0; i < 512; ++i) {
            game_byte(rdram, work + remap + i) = 3;
        }
        game_word(rdram, paint_work_end) = game_word(rdram, game_arena::arena_low);
        return;
    }
    for (uint32_t i = 0; i < 512; ++i) {
        game_byte(rdram, work + remap + i) = 0;
    }
    for (uint32_t r = d;; r += 4) {
        uint32_t first = game_byte(rdram, r), last = game_byte(rdram, r + 1);
        if (last < first) {
            break;
        }
        uint32_t flags = game_byte(rdram, r + 2);
        int32_t amount = s8_at(rdram, r + 3);
        for (uint32_t g = first; g <= last; ++g) {
            uint32_t entry = work + remap + 2 * g;
            if (flags == 0) {
                game_byte(rdram, entry) = 0;
                continue;
            }
            uint32_t mode = game_byte(rdram, entry);
            if ((flags & 0x03) != 0) {
                mode &= ~3u;
            }
            mode = (mode & ~uint32_t(mode_free)) | flags;
            game_byte(rdram, entry) = uint8_t(mode);
            int32_t p = game_byte(rdram, entry + 1);
            // Without a luminance palette there is nothing to read the brightness from.
            if ((flags & 0x02) != 0 && s != 0) {
                p = int32_t(luminance(game_half(rdram, s + 2 * g)));
            }
            if ((flags & 0x04) != 0) {
                p = clamp(p + (p * amount) / 100, 0, 255);
            }
            if ((flags & 0x08) != 0) {
                int32_t e = p + ((p - 127) * amount) / 100;
                p = p < 127 ? clamp(e, 0, 127) : clamp(e, 127, 255);
            }
            game_byte(rdram, entry + 1) = uint8_t(p);
        }
    }
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = work + remap + 2 * i;
        uint32_t mode = game_byte(rdram, entry);
        uint32_t stamping;
        switch (mode & 3) {
        case 2: stamping = (mode & mode_area0) ? 0 : (mode & mode_area1) ? 1 : 4; break;
        case 3: stamping = (mode & mode_area0) ? 2 : (mode & mode_area1) ? 3 : 4; break;
        default: stamping = 5; break;
        }
        game_byte(rdram, entry) = uint8_t((mode & 0xF0) | stamping);
    }
    game_word(rdram, paint_work_end) = game_word(rdram, game_arena::arena_low);
}

void colour_set(uint8_t* rdram, int32_t i, uint32_t c) {
    uint32_t work = game_word(rdram, paint_work);
    if (work != 0 && i >= 0 && i < 3) {
        game_half(rdram, work + paint_colours + 2 * uint32_t(i)) = uint16_t(c);
    }
}

void blend_build(uint8_t* rdram, int32_t n, uint32_t x, uint32_t y) {
    const uint32_t work = game_word(rdram, paint_work);
    const uint32_t target = game_word(rdram, target_palette);
    auto colour = [&](uint32_t i) -> uint16_t& { return game_half(rdram, target + 2 * i); };
    auto free_at = [&](uint32_t k) { return uint32_t(game_half(rdram, work + free_list + 2 * k)); };
    const uint32_t paint0 = game_half(rdram, work + paint_colours), paint1 = game_half(rdram, work + paint_colours + 2);
    uint32_t f = 0;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t mode = game_byte(rdram, work + remap + 2 * i);
        if (mode & mode_area0) {
            colour(i) = uint16_t(tint(paint0, colour(i)));
        } else if (mode & mode_area1) {
            colour(i) = uint16_t(tint(paint1, colour(i)));
        }
        if (mode & mode_free) {
            game_half(rdram, work + free_list + 2 * f) = uint16_t(i);
            ++f;
        }
    }
    n = n < 1 ? 1 : n >= 3 ? 2 : n;
    int32_t per = int32_t(f) / (2 * n);
    per = per > 256 ? 256 : per;
    game_half(rdram, work + decal_colours) = uint16_t(x);
    game_half(rdram, work + decal_colours + 2) = uint16_t(y);
    int32_t m = int32_t(std::sqrt(float(per))) - 1;
    if (m <= 0) {
        // Fewer than four free entries per table: no levels to blend with. The game divides by
        // m here; the car keeps its tinted palette and, with no levels, no decal pixel passes.
        game_word(rdram, work + levels) = 0;
        return;
    }
    game_word(rdram, work + levels) = uint32_t(m);
    const int32_t q = per / m;
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t decal = game_half(rdram, work + decal_colours + 2 * uint32_t(k));
        for (int32_t h = 0; h < 2; ++h) {
            const int32_t b = (2 * k + h) * q * m;
            const uint32_t table = work + blend_tables + 0x200 * uint32_t(k) + 0x100 * uint32_t(h);
            for (int32_t s = 0; s < 16; ++s) {
                for (int32_t c = 0; c < 16; ++c) {
                    game_byte(rdram, table + uint32_t(s << 4 | c)) =
                        uint8_t(free_at(uint32_t(b + ((2 * q * s) / 31) * m + (2 * m * c) / 31)));
                }
            }
            const uint32_t paint = h == 0 ? paint0 : paint1;
            for (int32_t r = 0; r < q; ++r) {
                int32_t wr = (255 * r) / (q - 1);
                uint32_t p = blend(wr, 0, paint), d = blend(wr, 0, decal);
                for (int32_t j = 0; j < m; ++j) {
                    colour(free_at(uint32_t(b + r * m + j))) = uint16_t(blend((255 * (j + 1)) / m, p, d));
                }
            }
        }
    }
}

void work_release(uint8_t* rdram, GameContext* ctx) {
    uint32_t work = game_word(rdram, paint_work);
    if (work != 0 && game_word(rdram, game_arena::arena_low) == game_word(rdram, paint_work_end)) {
        GameStackFrame frame(ctx, 0x18);
        arena_alloc(rdram, ctx, -int32_t(work_size));
    }
    for (uint32_t g : {target_palette, paint_work, paint_work_end, source_palette}) {
        game_word(rdram, g) = 0;
    }
}

bool single_view_with_cars(uint8_t* rdram) {
    return game_word(rdram, game_mode) == single_view_mode && game_byte(rdram, car_build::single_car_flag) == 0;
}

} // namespace

extern "C" void paint_work_release_80083A64(uint8_t* rdram, GameContext* ctx) { work_release(rdram, ctx); }

extern "C" void colour_blend_80084D64(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, blend(a_s32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2)));
}

extern "C" void colour_luminance_80084E24(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, luminance(a_u32(ctx, reg::a0) & 0xFFFF));
}

extern "C" void colour_tint_80084E74(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, tint(a_u32(ctx, reg::a1) & 0xFFFF, a_u32(ctx, reg::a2)));
}

extern "C" void paint_blend_build_80084EDC(uint8_t* rdram, GameContext* ctx) {
    blend_build(rdram, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
}

extern "C" void paint_colour_set_8008547C(uint8_t* rdram, GameContext* ctx) {
    colour_set(rdram, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1));
}

extern "C" void paint_remap_init_800854AC(uint8_t* rdram, GameContext* ctx) {
    remap_init(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
}

// The frame keeps the layout the program's natives read: the palette's address at sp+0xA4, the
// incoming argument words at sp+0xC8.. (car index s16 at sp+0xCA, styles A and B in the low bytes
// of sp+0xD0 and sp+0xD4, D at sp+0xDC).
extern "C" void car_paint_build_8008582C(uint8_t* rdram, GameContext* ctx) {
    constexpr uint32_t frame_size = 0xC8;
    GameStackFrame frame(ctx, frame_size);
    SavedRegisters kept(ctx, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6, reg::fp);
    const uint32_t args = frame.address(frame_size);
    for (int r = 0; r < 4; ++r) {
        game_word(rdram, args + 4 * uint32_t(r)) = a_u32(ctx, reg::a0 + r);
    }
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    const uint32_t car_id = a_u32(ctx, reg::a1) & 0xFF;
    const uint32_t style_a = a_u32(ctx, reg::a2) & 0xFF, style_b = a_u32(ctx, reg::a3) & 0xFF;
    const int32_t decal_style = s8_at(rdram, args + 0x10 + 3);
    const int32_t colour_index = s8_at(rdram, args + 0x14 + 3);
    const bool own_palette = game_byte(rdram, args + 0x18 + 3) == 0;
    const uint32_t c = uint32_t(car);

    bool shared = false;
    if (own_palette) {
        game_byte(rdram, painted_flags + c) = 1;
        if (!single_view_with_cars(rdram) && decal_style != 0) {
            const int32_t dir = s16_at(rdram, car_bank_entry::car_directories + 2 * c);
            for (uint32_t j = 0; j < c && !shared; ++j) {
                shared = game_byte(rdram, painted_flags + j) != 0 &&
                         s16_at(rdram, car_bank_entry::car_directories + 2 * j) == dir;
            }
        }
    }
    const uint32_t palette = own_palette ? arena_alloc(rdram, ctx, 512)
                                         : game_word(rdram, car_palette_record::address(0) + car_palette_record::palette);
    game_word(rdram, frame.address(0xA4)) = palette;
    set_args(ctx, palette, base_palette, 512);
    call_by_address(rdram, ctx, memory_copy_routine);
    auto grey_entries = [&](uint32_t first, uint32_t last) {
        for (uint32_t i = first; i <= last; ++i) {
            game_half(rdram, palette + 2 * i) = grey(game_half(rdram, palette + 2 * i));
        }
    };
    if (style_a == 0) {
        grey_entries(1, 31);
    } else if (style_b == 0) {
        grey_entries(33, 63);
    }
    second_ramp_grey_hook(rdram, ctx);

    remap_init(rdram, ctx, palette, palette, car_id == 21 ? description_car_21 : description_all);
    set_reg(ctx, reg::fp, colour_table);
    use_patched_paint_table_5551(rdram, ctx, &ctx->gpr[reg::fp]);
    const uint32_t table = a_u32(ctx, reg::fp);
    colour_set(rdram, 0, game_word(rdram, table + 4 * style_a));
    colour_set(rdram, 1, game_word(rdram, table + 4 * style_b));
    blend_build(rdram, 1, game_word(rdram, table + 4 * uint32_t(colour_index)) & 0xFFFF, 0);

    if (!shared && car_id != 18 && car_id != 20 && car_id != 21) {
        // Locals of the selection: name buffer, x and y bytes, scales, handles.
        const uint32_t name = frame.address(0x40), x = frame.address(0x80), y = frame.address(0x81);
        const uint32_t scale_x = frame.address(0x84), scale_y = frame.address(0x88);
        const uint32_t own_handle = frame.address(0x8C), decal_handle = frame.address(0x8E);
        set_reg(ctx, reg::s2, name);
        set_reg(ctx, reg::s3, x);
        set_reg(ctx, reg::s4, y);
        set_reg(ctx, reg::s5, scale_x);
        set_reg(ctx, reg::s6, scale_y);
        auto select = [&](int32_t style, uint32_t slot, uint32_t handle) {
            GameStackFrame call(ctx, 0x20);
            game_word(rdram, call.address(0x10)) = handle;
            set_reg(ctx, reg::t0, uint32_t(style));
            set_reg(ctx, reg::fp, slot);
            set_args(ctx, uint32_t(car));
            decal_select_800843EC(rdram, ctx);
            return v0_u32(ctx);
        };
        for (uint32_t s = 0; s < 24; ++s) {
            const uint32_t own = select(0, s, own_handle);
            if (own == 0) {
                continue;
            }
            if (single_view_with_cars(rdram)) {
                const uint32_t buffer =
                    game_word(rdram, car_texture_set_record::address(c) + car_texture_set_record::decal_buffers + 4 * s);
                set_args(ctx, buffer, game_word(rdram, own + 0x18), uint32_t(game_half(rdram, own + 0x10)) * game_half(rdram, own + 0x12));
                call_by_address(rdram, ctx, memory_copy_routine);
            }
            if (decal_style == 0) {
                continue;
            }
            // The game leaves the placement as the last selection set it, or never set it;
            // pairs that place nothing sit at the corner unstretched.
            game_byte(rdram, x) = 0;
            game_byte(rdram, y) = 0;
            ozarur::game_float(rdram, scale_x) = 1.0f;
            ozarur::game_float(rdram, scale_y) = 1.0f;
            set_reg(ctx, reg::t0, uint32_t(decal_style));
            corvane_decal_style_hook(rdram, ctx);
            select(a_s32(ctx, reg::t0), s, decal_handle);
            stamp_corvane_decals(rdram, ctx);
            if (v0_u32(ctx) == 0) {
                continue;
            }
            GameStackFrame call(ctx, 0x20);
            call.set_stack_arg(rdram, 4, uint32_t(s8_at(rdram, y)));
            call.set_stack_arg(rdram, 5, game_word(rdram, scale_x));
            call.set_stack_arg(rdram, 6, game_word(rdram, scale_y));
            call.set_stack_arg(rdram, 7, 0);
            set_args(ctx, uint32_t(s16_at(rdram, own_handle)), 0, uint32_t(s16_at(rdram, decal_handle)),
                     uint32_t(s8_at(rdram, x)));
            decal_stamp_80083F50(rdram, ctx);
        }
    }
    work_release(rdram, ctx);

    const uint32_t record = car_palette_record::address(c);
    if (own_palette) {
        set_args(ctx, game_word(rdram, record + car_palette_record::palette), palette, 512);
        call_by_address(rdram, ctx, memory_copy_routine);
        set_args(ctx, palette, 512, 0);
        call_by_address(rdram, ctx, arena_release_routine);
    }
    car_stripes_repaint_hook(rdram, ctx);
    const uint32_t model = car_model_record::address(c);
    for (uint32_t part : {car_model_record::root, car_model_record::upper_parts, car_model_record::odd_parts + 8}) {
        const int32_t id = s16_at(rdram, model + part + 2);
        if (id >= 0) {
            game_word(rdram, instance_record::address(id) + instance_record::palette_record) = record;
        }
    }
}
