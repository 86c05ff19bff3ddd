// The pool of 400 screen objects: its set-up, the per-frame update of the active objects, and
// the source, cell and position changes of an object or a chain, each pushed to its HUD widget.
#include "gamecode/main_c/frame_services.hpp"

#include "gamecode/game_calls.hpp"
#include "main_b/draw_calls.hpp"

using namespace gamecode;
using namespace gamecode::draw_calls;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace op = gamecode::object_pool;

namespace {

constexpr uint32_t object_create_routine = 0x8006'0104u;        // pushes an object to its widget
constexpr uint32_t object_image_derive_routine = 0x8006'0340u;
constexpr uint32_t object_release_routine = 0x8005'FED8u;

void push_to_widget(uint8_t* rdram, GameContext* ctx, uint32_t object) { call_args(rdram, ctx, object_create_routine, object); }

void set_source(uint8_t* rdram, GameContext* ctx, uint32_t object, uint32_t source, bool make) {
    GameStackFrame frame(ctx, 0x20);
    game_word(rdram, object + op::source) = source;
    if (make) {
        frame.set_stack_arg(rdram, 4, 1);
        const int32_t last_bank = int8_t(game_byte(rdram, op::model_bank_count) - 1);
        call_args(rdram, ctx, routine_address::object_spawn, source, object + op::image_parameters, 0, uint32_t(last_bank));
        game_word(rdram, object + op::image) = v0_u32(ctx);
    } else {
        call_args(rdram, ctx, object_image_derive_routine, object);
    }
    push_to_widget(rdram, ctx, object);
}

uint32_t image_width(uint8_t* rdram, uint32_t object) {
    const uint32_t image = game_word(rdram, object + op::image);
    return image == 0 ? 0 : game_half(rdram, image + 0x10);
}

} // namespace

extern "C" void object_chain_move_80080CB0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t dx = a_u32(ctx, reg::a1), dy = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x20);
    for (uint32_t object = a_u32(ctx, reg::a0); object != 0; object = game_word(rdram, object + op::next)) {
        game_half(rdram, object + op::x) += uint16_t(dx);
        game_half(rdram, object + op::y) += uint16_t(dy);
        push_to_widget(rdram, ctx, object);
    }
}

extern "C" void object_source_set_80080D40(uint8_t* rdram, GameContext* ctx) {
    set_source(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2) != 0);
}

extern "C" void object_cell_select_80080DBC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t object = a_u32(ctx, reg::a0);
    const uint32_t n = a_u32(ctx, reg::a1), w = a_u32(ctx, reg::a2), h = a_u32(ctx, reg::a3);
    if (object == 0) {
        return;
    }
    if (image_width(rdram, object) == 0) {
        set_source(rdram, ctx, object, game_word(rdram, object + op::source), true);
        if (game_word(rdram, object + op::image) == 0) {
            return;
        }
    }
    const uint32_t width = image_width(rdram, object);
    if (w == 0) {
        zarnik::fatal_break_instruction(0x8008'0DBCu);   // the divide trap, reported at the routine
    }
    const uint32_t per_row = width / w != 0 ? width / w : 1;
    const uint32_t row = n / per_row, column = n % per_row;
    const uint32_t first_row = row * h;
    game_half(rdram, object + op::first_row) = uint16_t(first_row);
    game_half(rdram, object + op::last_row) = uint16_t(first_row + h - 1);
    const uint32_t first_column =
        game_byte(rdram, object + op::from_right) == 0 ? w * column : w * (per_row - column - 1) + width % w;
    game_half(rdram, object + op::first_column) = uint16_t(first_column);
    game_half(rdram, object + op::last_column) = uint16_t(first_column + w - 1);
    GameStackFrame frame(ctx, 0x20);
    push_to_widget(rdram, ctx, object);
}

extern "C" void objects_update_80080F48(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    for (int32_t k = 0; k < int32_t(game_word(rdram, op::active_count));) {
        const uint32_t object = game_word(rdram, op::active_list + 4 * uint32_t(k));
        const uint32_t callback = game_word(rdram, object + op::callback);
        if (callback == 0 || game_word(rdram, object + op::source) == 0xFFFF'FFFFu) {
            ++k;
            continue;
        }
        call_args(rdram, ctx, callback, object);
        if (v0_u32(ctx) != 0) {
            ++k;
            continue;
        }
        // Released: another object now stands at k.
        call_args(rdram, ctx, object_release_routine, object);
    }
}

extern "C" void object_pool_init_80081008(uint8_t* rdram, GameContext*) {
    for (uint32_t k = 0; k < op::capacity; ++k) {
        game_word(rdram, op::active_list + 4 * k) = op::objects + op::size * k;
    }
    game_word(rdram, op::active_count) = 0;
}
