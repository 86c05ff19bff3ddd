// The text script of each frame and the small text routines.
#include "gamecode/main_d/text_script.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::text;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

// text_state_reset with the text system's own records: colours, depth, cursor, setting and the
// two spacing bytes.
void text_state_reset(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, colors, depth, cursor_x, cursor_y);
    set_reg(ctx, reg::t0, setting_index);
    set_reg(ctx, reg::t1, setting_b);
    set_reg(ctx, reg::t2, char_gap);
    call_by_address(rdram, ctx, routine::text_state_reset);
}

int32_t text_measure(uint8_t* rdram, GameContext* ctx, uint32_t text_address) {
    set_args(ctx, text_address, 0xFFFFFFFF);
    call_by_address(rdram, ctx, routine::text_measure);
    return a_s32(ctx, reg::v0);
}

uint32_t setting_entry(uint8_t* rdram) { return settings + 16 * game_byte(rdram, setting_index); }

// Float to unsigned 32-bit toward zero, as the compiler's conversion does it.
uint32_t trunc_to_u32(float value) {
    if (value >= 2147483648.0f) {
        return uint32_t(trunc_to_s32(value - 2147483648.0f)) | 0x80000000u;
    }
    return uint32_t(trunc_to_s32(value));
}

void color_set(uint8_t* rdram, GameContext* ctx, uint32_t index, uint32_t at) {
    GameStackFrame frame(ctx, 0x18);
    frame.set_stack_arg(rdram, 4, game_byte(rdram, at + 3));
    set_args(ctx, index, game_byte(rdram, at), game_byte(rdram, at + 1), game_byte(rdram, at + 2));
    call_by_address(rdram, ctx, routine::text_color_set);
}

// One command at `at`; returns its length.
uint32_t play_command(uint8_t* rdram, GameContext* ctx, uint32_t at) {
    auto byte = [&](uint32_t i) { return game_byte(rdram, at + i); };
    switch (byte(0)) {
    case 0:
        set_args(ctx, byte(1));
        call_by_address(rdram, ctx, routine::menu_screen_set);
        return 2;
    case 1:
        game_byte(rdram, setting_b) = byte(1);
        return 2;
    case 2:
        game_byte(rdram, char_gap) = byte(1);
        return 2;
    case 3: {
        uint16_t x = uint16_t(byte(1) << 8 | byte(2));
        uint16_t y = uint16_t(byte(3) << 8 | byte(4));
        if (x != 0x8000) {
            game_half(rdram, cursor_x) = x;
        }
        if (y != 0x8000) {
            game_half(rdram, cursor_y) = y;
        }
        return 5;
    }
    case 4: {
        uint32_t bits = uint32_t(byte(1)) << 24 | uint32_t(byte(2)) << 16 | uint32_t(byte(3)) << 8 | byte(4);
        ctx->fpr[12].u32[0] = bits;
        text_z_set_800B1D60(rdram, ctx);
        return 5;
    }
    case 5:
        color_set(rdram, ctx, 0, at + 1);
        color_set(rdram, ctx, 1, at + 5);
        return 9;
    case 6: {
        // The span routine takes its characters in s0 and the count in s7.
        uint32_t count = byte(1);
        uint64_t s0 = ctx->gpr[reg::s0], s7 = ctx->gpr[reg::s7];
        set_reg(ctx, reg::s0, at + 2);
        set_reg(ctx, reg::s7, count);
        call_by_address(rdram, ctx, routine::text_span_draw);
        ctx->gpr[reg::s0] = s0;
        ctx->gpr[reg::s7] = s7;
        return 2 + count;
    }
    default:
        return 1;
    }
}

} // namespace

extern "C" void print_formatted_800B1A48(uint8_t* rdram, GameContext* ctx) {
    // The engine reads the variadic arguments from the game stack: a1 to a3 go into the
    // caller's argument area, beside the ones the caller put there.
    uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
    game_word(rdram, sp + 8) = a_u32(ctx, reg::a2);
    game_word(rdram, sp + 12) = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), sp + 8);
    call_by_address(rdram, ctx, routine::printf_engine);
}

extern "C" void text_length_800B1A74(uint8_t* rdram, GameContext* ctx) {
    uint32_t t = a_u32(ctx, reg::a0);
    uint32_t n = 0;
    if (game_byte(rdram, t) == 0xFF) {
        for (uint32_t p = t + 1; game_byte(rdram, p) != 0 || game_byte(rdram, p + 1) != 0; p += 2) {
            ++n;
        }
    } else {
        while (game_byte(rdram, t + n) != 0) {
            ++n;
        }
    }
    set_reg(ctx, reg::v0, n);
}

extern "C" void text_copy_fitted_800B1AF0(uint8_t* rdram, GameContext* ctx) {
    uint32_t destination = a_u32(ctx, reg::a0);
    uint32_t source = a_u32(ctx, reg::a1);
    int32_t limit = int16_t(a_u32(ctx, reg::a2));
    GameStackFrame frame(ctx, 0x20);

    int32_t width = text_measure(rdram, ctx, source);
    set_args(ctx, destination, source);
    call_by_address(rdram, ctx, routine::text_copy);
    if (width <= limit) {
        return;
    }
    set_args(ctx, destination);
    text_length_800B1A74(rdram, ctx);
    int32_t n = a_s32(ctx, reg::v0);
    bool two_byte = game_byte(rdram, destination) == 0xFF;
    int32_t ellipsis_width = text_measure(rdram, ctx, ellipsis);
    // An empty text has nothing to cut: the game would clear the byte before the buffer.
    while (n > 0 && limit - ellipsis_width - int8_t(game_byte(rdram, char_gap)) < width) {
        --n;
        if (two_byte) {
            game_byte(rdram, destination + 2 * uint32_t(n) + 1) = 0;
            game_byte(rdram, destination + 2 * uint32_t(n) + 2) = 0;
        } else {
            game_byte(rdram, destination + uint32_t(n)) = 0;
        }
        if (n == 0) {
            break;
        }
        width = text_measure(rdram, ctx, destination);
    }
    set_args(ctx, destination, ellipsis);
    call_by_address(rdram, ctx, routine::text_append);
}

extern "C" void text_line_height_800B1C28(uint8_t* rdram, GameContext* ctx) {
    uint32_t entry = setting_entry(rdram);
    set_reg(ctx, reg::v0, uint32_t(game_byte(rdram, entry + 2)) + game_byte(rdram, entry + 3));
}

extern "C" void fade_level_get_800B1C58(uint8_t* rdram, GameContext* ctx) {
    ctx->fpr[0].fl = game_float(rdram, fade_level);
}

extern "C" void text_blend_styles_set_800B1C64(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, blend_styles) = a_u32(ctx, reg::a0);
    game_word(rdram, blend_styles + 4) = a_u32(ctx, reg::a1);
}

extern "C" void frame_routine_remove_800B1C78(uint8_t* rdram, GameContext* ctx) {
    uint32_t routine_address = a_u32(ctx, reg::a0);
    if (game_byte(rdram, ready) == 0) {
        GameStackFrame frame(ctx, 0x18);
        call_by_address(rdram, ctx, routine::text_init_once);
    }
    for (uint32_t i = 0; i < 10; ++i) {
        if (game_word(rdram, frame_routines + 4 * i) == routine_address) {
            game_word(rdram, frame_routines + 4 * i) = 0;
            return;
        }
    }
}

extern "C" void text_gap_set_800B1CD8(uint8_t* rdram, GameContext* ctx) {
    int16_t gap = int16_t(a_u32(ctx, reg::a0));
    game_byte(rdram, char_gap) = gap >= 0 ? uint8_t(gap) : game_byte(rdram, setting_entry(rdram) + 6);
}

extern "C" void text_setting_b_set_800B1D1C(uint8_t* rdram, GameContext* ctx) {
    int16_t value = int16_t(a_u32(ctx, reg::a0));
    game_byte(rdram, setting_b) = value >= 0 ? uint8_t(value) : game_byte(rdram, setting_entry(rdram) + 4);
}

extern "C" void text_z_set_800B1D60(uint8_t* rdram, GameContext* ctx) {
    float z = ctx->fpr[12].fl;
    game_float(rdram, depth) = z;
    if (z < 0.0f) {
        game_word(rdram, draw_flags) &= ~0x20u;
        return;
    }
    game_word(rdram, draw_flags) |= 0x20u;
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, trunc_to_u32(z) & 0xFFFF);
    call_by_address(rdram, ctx, routine::transform_helper_pair);
}

extern "C" void text_script_play_800B1E44(uint8_t* rdram, GameContext* ctx) {
    if (game_byte(rdram, script_pending) == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x28);
    text_state_reset(rdram, ctx);
    game_word(rdram, draw_flags) = 1;
    for (uint32_t pos = 0; pos < game_word(rdram, script_length);) {
        pos += play_command(rdram, ctx, script + pos);
    }
}

extern "C" void text_script_reset_800B2134(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    text_state_reset(rdram, ctx);
    game_word(rdram, draw_flags) = 1;
    game_byte(rdram, script_pending) = 0;
}

extern "C" void text_stub_a_800B2198(uint8_t*, GameContext*) {}
extern "C" void text_stub_b_800B21A0(uint8_t*, GameContext*) {}

extern "C" void string_append_800B21A8(uint8_t* rdram, GameContext* ctx) {
    uint32_t to = a_u32(ctx, reg::a0);
    uint32_t from = a_u32(ctx, reg::a1);
    while (game_byte(rdram, to) != 0) {
        ++to;
    }
    uint8_t c;
    do {
        c = game_byte(rdram, from++);
        game_byte(rdram, to++) = c;
    } while (c != 0);
    set_reg(ctx, reg::v0, a_u32(ctx, reg::a0));
}

extern "C" void flag_slot_clear_800B21F8(uint8_t* rdram, GameContext* ctx) {
    game_byte(rdram, flag_slots + 20 * a_u32(ctx, reg::a0)) = 0;
}

extern "C" void flag_slots_any_800B2214(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t k = 0; k < 10; ++k) {
        if (game_byte(rdram, flag_slots + 20 * k) != 0) {
            set_reg(ctx, reg::v0, 1);
            return;
        }
    }
    set_reg(ctx, reg::v0, 0);
}
