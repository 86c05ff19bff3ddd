// The two 2-D primitives: a textured rectangle from the texture last loaded (copy or one-cycle
// mode, mirrored, flipped or half-step) and a flat-colour rectangle, both clipped to the clip
// window and then moved by the draw offset.
#include "main_a/draw_2d_calls.hpp"

using namespace gamecode;
using ozarur::game_half;
using ozarur::game_word;
namespace d = gamecode::draw_2d;

namespace gamecode::draw_2d {

namespace {

int32_t s32_at(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

constexpr uint32_t texture_rect = 0xE4, texture_rect_flip = 0xE5;
constexpr uint32_t rdp_half_1 = 0xE100'0000u, rdp_half_2 = 0xF100'0000u;

} // namespace

void texture_rect_draw(uint8_t* rdram, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t s, int32_t t) {
    const uint32_t flags = game_word(rdram, render_flags);
    const bool mirror_s = flags & flag_mirror_s, mirror_t = flags & flag_mirror_t;
    const int32_t left = s32_at(rdram, clip_left), top = s32_at(rdram, clip_top);
    const int32_t right = s32_at(rdram, clip_right), bottom = s32_at(rdram, clip_bottom);
    // A mirrored axis starts from the far edge, so a cut on the near side moves nothing there.
    if (x0 < left) {
        if (!mirror_s) s += left - x0;
        x0 = left;
    }
    if (y0 < top) {
        if (!mirror_t) t += top - y0;
        y0 = top;
    }
    if (x1 > right) {
        if (mirror_s) s += x1 - right;
        x1 = right;
    }
    if (y1 > bottom) {
        if (mirror_t) t += y1 - bottom;
        y1 = bottom;
    }
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const int32_t dx = s16_at(rdram, draw_offset_x), dy = s16_at(rdram, draw_offset_y);
    int32_t X0 = x0 + dx, X1 = x1 + dx, Y0 = y0 + dy, Y1 = y1 + dy;
    const bool flipped = flags & flag_flipped;
    const uint32_t opcode = flipped ? texture_rect_flip : texture_rect;

    uint32_t w0, w1, step_s, step_t;
    if (s32_at(rdram, render_mode) == 0) {
        // Copy mode: the lower-right corner is inclusive and the step is fixed at 4 texels (the
        // copy pipeline's own step); only the mirror signs show.
        w0 = opcode << 24 | (uint32_t(X1) & 0x3FF) << 14 | (uint32_t(Y1) & 0x3FF) << 2;
        w1 = (uint32_t(X0) & 0x3FF) << 14 | (uint32_t(Y0) & 0x3FF) << 2;
        step_s = 0x1000;
        step_t = 0x0400;
        if (!flipped) {
            if (mirror_t) {
                t += Y1 - Y0;
                step_t = 0xFC00;
            }
            if (mirror_s) {
                s += X1 - X0;
                step_s = 0xF000;
            }
        }
    } else {
        uint32_t step = 0x400;
        if (flags & flag_half_step) {
            X0 *= 2;
            Y0 *= 2;
            X1 *= 2;
            Y1 *= 2;
            step = 0x200;
        }
        w0 = opcode << 24 | ((uint32_t(X1 + 1) << 2) & 0xFFF) << 12 | ((uint32_t(Y1 + 1) << 2) & 0xFFC);
        w1 = (uint32_t(X0) & 0x3FF) << 14 | ((uint32_t(Y0) << 2) & 0xFFC);
        step_s = step;
        step_t = step;
        if (!flipped) {
            if (mirror_t) {
                t += Y1 - Y0;
                step_t = -step & 0xFFFF;
            }
            if (mirror_s) {
                s += X1 - X0;
                step_s = -step & 0xFFFF;
            }
        }
    }
    uint32_t& head = game_word(rdram, display_list_head);
    const uint32_t at = head;
    game_word(rdram, at) = w0;
    game_word(rdram, at + 4) = w1;
    game_word(rdram, at + 8) = rdp_half_1;
    game_word(rdram, at + 12) = uint32_t(s) << 21 | ((uint32_t(t) << 5) & 0xFFFF);
    game_word(rdram, at + 16) = rdp_half_2;
    game_word(rdram, at + 20) = step_s << 16 | step_t;
    head = at + 24;
}

void fill_rect_draw(uint8_t* rdram, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
    const int32_t left = s32_at(rdram, clip_left), top = s32_at(rdram, clip_top);
    const int32_t right = s32_at(rdram, clip_right), bottom = s32_at(rdram, clip_bottom);
    x0 = x0 > left ? x0 : left;
    y0 = y0 > top ? y0 : top;
    x1 = x1 < right ? x1 : right;
    y1 = y1 < bottom ? y1 : bottom;
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const int32_t dx = s16_at(rdram, draw_offset_x), dy = s16_at(rdram, draw_offset_y);
    const uint32_t X0 = uint32_t(x0 + dx), X1 = uint32_t(x1 + dx), Y0 = uint32_t(y0 + dy), Y1 = uint32_t(y1 + dy);
    const uint32_t rgba = uint32_t(ozarur::game_byte(rdram, color)) << 24 | uint32_t(ozarur::game_byte(rdram, color + 1)) << 16 |
                          uint32_t(ozarur::game_byte(rdram, color + 2)) << 8 | ozarur::game_byte(rdram, color + 3);
    emit(rdram, 0xE700'0000u, 0);
    emit(rdram, 0xFA00'0000u, rgba);
    render_state_set(rdram, color, -1, -1, 0);   // records the colour as the current key
    render_flags_set(rdram, flag_flat_color);
    emit(rdram, 0xF600'0000u | (((X1 + 1) << 14) & 0xFF'C000u) | (((Y1 + 1) & 0x3FF) << 2),
         (X0 & 0x3FF) << 14 | (Y0 & 0x3FF) << 2);
    emit(rdram, 0xE700'0000u, 0);
    render_flags_clear(rdram, flag_flat_color);
}

} // namespace gamecode::draw_2d

extern "C" void texture_rect_draw_80055000(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    d::texture_rect_draw(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a2), a_s32(ctx, reg::a3),
                         int32_t(game_word(rdram, sp + 16)), int32_t(game_word(rdram, sp + 20)));
}

extern "C" void fill_rect_draw_800588DC(uint8_t* rdram, GameContext* ctx) {
    d::fill_rect_draw(rdram, a_s32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a2), a_s32(ctx, reg::a3),
                      game_word(rdram, a_u32(ctx, reg::sp) + 16));
}
