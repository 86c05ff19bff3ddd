// Text state, colours and styles, and the frame callback table the pulsing style registers in.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/draw_2d.hpp"
#include "main_b/text_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace tx = gamecode::text;

namespace gamecode::text {

void state_reset(uint8_t* rdram, uint32_t colors_at, uint32_t level_at, uint32_t x_at, uint32_t y_at, uint32_t font_at,
                 uint32_t line_gap_at, uint32_t spacing_at) {
    for (uint32_t k = 0; k < 8; k += 4) {
        game_byte(rdram, colors_at + k) = default_channel;
        game_byte(rdram, colors_at + k + 1) = default_channel;
        game_byte(rdram, colors_at + k + 2) = default_channel;
        game_byte(rdram, colors_at + k + 3) = 255;
    }
    game_word(rdram, level_at) = 0xBF80'0000u;   // -1.0: off
    game_half(rdram, x_at) = 0;
    game_half(rdram, y_at) = 0;
    game_byte(rdram, font_at) = 0;
    // Always font 0's defaults, whatever font was current.
    game_byte(rdram, line_gap_at) = game_byte(rdram, font_table + font_line_gap);
    game_byte(rdram, spacing_at) = game_byte(rdram, font_table + font_spacing);
}

void color_set(uint8_t* rdram, int32_t which, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    const uint8_t rgba[4] = {uint8_t(red), uint8_t(green), uint8_t(blue), uint8_t(alpha)};
    auto holds = [&](uint32_t at) {
        for (uint32_t k = 0; k < 4; ++k) {
            if (game_byte(rdram, at + k) != rgba[k]) return false;
        }
        return true;
    };
    auto store = [&](uint32_t at) {
        for (uint32_t k = 0; k < 4; ++k) game_byte(rdram, at + k) = rgba[k];
    };
    switch (which) {
    case 0:
        if (holds(colors)) return;
        store(colors);
        break;
    case 1:
        if (holds(colors + 4)) return;
        store(colors + 4);
        break;
    case 2:
        if (holds(colors) && holds(colors + 4)) return;
        store(colors);
        store(colors + 4);
        break;
    default:   // both, without comparing
        store(colors);
        store(colors + 4);
        break;
    }
    // The next draw rebuilds its render state with the new colours.
    game_word(rdram, draw_2d::render_state_key) = 0;
}

namespace {

void init_once(uint8_t* rdram) {
    if (game_byte(rdram, frame_callbacks_ready) != 0) {
        return;
    }
    game_byte(rdram, frame_callbacks_ready) = 1;
    for (uint32_t k = 0; k < frame_callback_slots; ++k) {
        game_word(rdram, frame_callback_table + 4 * k) = 0;
    }
}

void frame_callback_add(uint8_t* rdram, uint32_t routine) {
    init_once(rdram);
    for (uint32_t k = 0; k < frame_callback_slots; ++k) {
        uint32_t& slot = game_word(rdram, frame_callback_table + 4 * k);
        if (slot == 0) {
            slot = routine;
            return;
        }
    }
}

uint32_t blended(float pulse, uint8_t a, uint8_t b) {
    float value = (1.0f - pulse) * float(a) + pulse * float(b);
    return uint32_t(int32_t(std::nearbyint(value))) & 0xFF;   // nearest, ties to even
}

} // namespace

void style_set(uint8_t* rdram, GameContext* ctx, int32_t style) {
    set_reg(ctx, reg::a0, uint32_t(style));
    pellix_menu_style_note(rdram, ctx);
    if (uint32_t(style) == pulse_style) {
        if (game_byte(rdram, pulse_registered) == 0) {
            game_byte(rdram, pulse_registered) = 1;
            GameStackFrame frame(ctx, 0x20);
            call_by_address(rdram, ctx, blink_phase_update_routine);
            frame_callback_add(rdram, blink_phase_update_routine);
        }
        const float p = game_float(rdram, pulse);
        const uint32_t a = style_table + 8 * game_word(rdram, pulse_style_a);
        const uint32_t b = style_table + 8 * game_word(rdram, pulse_style_b);
        uint32_t c[8];
        for (uint32_t k = 0; k < 8; ++k) {
            c[k] = blended(p, game_byte(rdram, a + k), game_byte(rdram, b + k));
        }
        color_set(rdram, 0, c[0], c[1], c[2], c[3]);
        color_set(rdram, 1, c[4], c[5], c[6], c[7]);
    } else {
        const uint32_t e = style_table + 8 * uint32_t(style);   // not range-checked
        auto at = [&](uint32_t k) { return uint32_t(game_byte(rdram, e + k)); };
        color_set(rdram, 0, at(0), at(1), at(2), at(3));
        color_set(rdram, 1, at(4), at(5), at(6), at(7));
    }
    pellix_menu_style_pulse(rdram, ctx);
}

} // namespace gamecode::text

extern "C" void text_state_reset_800729CC(uint8_t* rdram, GameContext* ctx) {
    tx::state_reset(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3),
                    a_u32(ctx, reg::t0), a_u32(ctx, reg::t1), a_u32(ctx, reg::t2));
}

extern "C" void render_state_key_clear_80072A2C(uint8_t* rdram, GameContext*) { game_word(rdram, draw_2d::render_state_key) = 0; }

extern "C" void text_position_set_80073270(uint8_t* rdram, GameContext* ctx) {
    const int16_t x = int16_t(a_u32(ctx, reg::a0)), y = int16_t(a_u32(ctx, reg::a1));
    if (x != tx::keep_position) {
        game_half(rdram, tx::x) = uint16_t(x);
    }
    if (y != tx::keep_position) {
        game_half(rdram, tx::y) = uint16_t(y);
    }
}

extern "C" void text_color_set_800735A8(uint8_t* rdram, GameContext* ctx) {
    tx::color_set(rdram, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3),
                  game_word(rdram, a_u32(ctx, reg::sp) + 16));
}

extern "C" void text_init_once_80073728(uint8_t* rdram, GameContext*) { tx::init_once(rdram); }
extern "C" void frame_callback_add_8007377C(uint8_t* rdram, GameContext* ctx) { tx::frame_callback_add(rdram, a_u32(ctx, reg::a0)); }
extern "C" void text_style_set_800737E4(uint8_t* rdram, GameContext* ctx) { tx::style_set(rdram, ctx, a_s32(ctx, reg::a0)); }

extern "C" void empty_routine_800737DC(uint8_t*, GameContext*) {}
extern "C" void empty_routine_80073FF8(uint8_t*, GameContext*) {}
extern "C" void empty_routine_80074000(uint8_t*, GameContext*) {}
