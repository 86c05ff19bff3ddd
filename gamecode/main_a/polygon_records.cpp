// Polygon records: the pool of free-standing polygons, filled point by point with texture
// coordinates from the size of their image.
#include "gamecode/main_a/polygon_records.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/image_banks.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace pr = gamecode::polygon_record;
namespace ib = gamecode::image_banks;

namespace {

// Texture coordinate shifts by slot (slots 4..7 are the mirrored corners): a shift of 5 gives
// the size in texels in 10.5 fixed point, 6 twice the size.
constexpr uint8_t shift_s[8] = {6, 5, 5, 6, 5, 6, 6, 5};
constexpr uint8_t shift_t[8] = {6, 6, 5, 5, 6, 6, 5, 5};

uint32_t fill(uint8_t* rdram, uint32_t record, int32_t count_arg, uint32_t points, uint32_t handle_arg,
              uint32_t color, uint32_t flags_arg) {
    int32_t count = count_arg;
    if (count != 0) {
        game_half(rdram, record + pr::vertex_count) = uint16_t(count);
    } else {
        count = int16_t(game_half(rdram, record + pr::vertex_count));
    }
    if ((flags_arg & 0xFFFF) != 0) {
        game_half(rdram, record + pr::flags) = uint16_t(flags_arg);
    }
    const int32_t h = int16_t(handle_arg);
    if (h >= -1) {   // below -1 keeps the image
        game_half(rdram, record + pr::image_handle) = uint16_t(h);
    }
    const int32_t handle = int16_t(game_half(rdram, record + pr::image_handle));
    uint32_t width = 0, height = 0;
    if (handle >= 0) {
        uint32_t bank = uint32_t(handle & 0xFFFF) >> 10;
        uint32_t image = game_word(rdram, ib::image_bank_table + ib::bank_entry_size * bank) + ib::image_size * (uint32_t(handle) & 0x3FF);
        width = game_half(rdram, image + ib::image_width);
        height = game_half(rdram, image + ib::image_height);
    }
    if (count <= 0) {
        return 0;
    }
    const uint32_t flags = game_half(rdram, record + pr::flags);
    const bool mirrored = game_byte(rdram, pr::track_mirrored) != 0 && (flags & pr::flag_mirrored);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t vertex = record + pr::vertices + pr::vertex_size * uint32_t(i);
        if (handle >= 0) {
            const int32_t slot = mirrored ? i + 4 : i;
            if (slot < 8) {
                game_half(rdram, vertex + pr::vertex_s) = uint16_t((width << shift_s[slot]) - 16);
                game_half(rdram, vertex + pr::vertex_t) = uint16_t((height << shift_t[slot]) - 16);
            }
        }
        if (points != 0) {
            const uint32_t p = points + 12 * uint32_t(i);
            if (flags & pr::flag_flat_points) {
                game_float(rdram, vertex + pr::vertex_x) = game_float(rdram, p);
                game_float(rdram, vertex + pr::vertex_y) = game_float(rdram, p + 4);
            } else {
                game_float(rdram, vertex + pr::vertex_x) = game_float(rdram, p) * 16.0f;
                game_float(rdram, vertex + pr::vertex_y) = game_float(rdram, p + 4) * 16.0f;
                game_float(rdram, vertex + pr::vertex_z) = game_float(rdram, p + 8) * 16.0f;
            }
        }
        if (color != 0) {
            game_word(rdram, vertex + pr::vertex_color) = game_word(rdram, color);
        }
    }
    return uint32_t(count);
}

uint32_t record_arg(const GameContext* ctx) { return a_u32(ctx, reg::a0); }
uint16_t& flags_of(uint8_t* rdram, const GameContext* ctx) { return game_half(rdram, record_arg(ctx) + pr::flags); }
// The one-line writers keep a1 in its home slot of the caller's frame.
void home_a1(uint8_t* rdram, const GameContext* ctx) { game_word(rdram, a_u32(ctx, reg::sp) + 4) = a_u32(ctx, reg::a1); }

} // namespace

extern "C" void polygon_set_80053D28(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp + 12) = a_u32(ctx, reg::a3);   // the handle's home slot
    uint32_t count = fill(rdram, record_arg(ctx), a_s32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3),
                          game_word(rdram, sp + 16), game_word(rdram, sp + 20));
    set_reg(ctx, reg::v0, count);
}

extern "C" void polygon_set_batch_80054010(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    const int32_t n = int32_t(game_word(rdram, pr::polygon_count));
    int32_t r = 0;
    while (r < n && game_half(rdram, pr::address(uint32_t(r)) + pr::flags) != 0) {
        ++r;
    }
    // The pool ends where the overlay display lists begin: with every record in use there is
    // none to hand out, and nothing is written past it.
    if (r >= int32_t(pr::capacity)) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    if (r >= n) {
        game_word(rdram, pr::polygon_count) = uint32_t(r + 1);
        if (int32_t(game_word(rdram, pr::polygon_count_peak)) < r + 1) {
            game_word(rdram, pr::polygon_count_peak) = uint32_t(r + 1);
        }
    }
    const uint32_t record = pr::address(uint32_t(r));
    const uint32_t handle = a_u32(ctx, reg::a2);
    game_half(rdram, record + pr::image_handle) = uint16_t(handle);
    game_half(rdram, record + pr::flags) = uint16_t(game_word(rdram, sp + 16));
    fill(rdram, record, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1), handle, a_u32(ctx, reg::a3), 0);
    set_reg(ctx, reg::v0, record);
}

extern "C" void polygon_clear_80053CC8(uint8_t* rdram, GameContext* ctx) {
    game_half(rdram, record_arg(ctx) + pr::vertex_count) = 0;
}

extern "C" void polygon_flags_set_80053CD0(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    flags_of(rdram, ctx) |= uint16_t(a_u32(ctx, reg::a1));
}

extern "C" void polygon_flags_clear_80053CE4(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    flags_of(rdram, ctx) &= uint16_t(~a_u32(ctx, reg::a1));
}

extern "C" void polygon_bit15_clear_80053CFC(uint8_t* rdram, GameContext* ctx) { flags_of(rdram, ctx) &= 0x7FFF; }
extern "C" void polygon_bit15_set_80053D0C(uint8_t* rdram, GameContext* ctx) { flags_of(rdram, ctx) |= 0x8000; }

extern "C" void polygon_tag_set_80053D1C(uint8_t* rdram, GameContext* ctx) {
    home_a1(rdram, ctx);
    game_half(rdram, record_arg(ctx) + pr::tag) = uint16_t(a_u32(ctx, reg::a1));
}
