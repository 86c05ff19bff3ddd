// Font selection, the hand-off of a frame built outside the main loop, the display hold and
// framebuffer override, the per-frame callbacks and the random pick of a mask bit.
#include "gamecode/main_c/frame_services.hpp"

#include "boot/os_calls.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "main_a/game_rand.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace fs = gamecode::frame_services;

namespace {

constexpr uint32_t instance_remove_ex_routine = 0x8007'F268u;
constexpr uint32_t players_update_routine = 0x8008'0788u;
constexpr uint32_t text_init_once_routine = 0x8007'3728u;
constexpr uint32_t text_style_set_routine = 0x8007'37E4u;

uint32_t current_display_record(uint8_t* rdram) {
    return fs::display_records + 128 * uint32_t(s8_at(rdram, fs::display_index));
}

uint32_t select_font(uint8_t* rdram, GameContext* ctx, uint32_t font) {
    pellix_menu_font_hook(rdram, ctx);
    uint32_t record = fs::font_table + 16 * (font & 0xFF);
    uint32_t previous = game_byte(rdram, fs::current_font);
    game_byte(rdram, fs::current_font) = uint8_t(font);
    game_byte(rdram, fs::line_spacing) = game_byte(rdram, record + 4);
    game_byte(rdram, fs::letter_spacing) = game_byte(rdram, record + 6);
    return previous;
}

void run_frame_callbacks(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    if (game_byte(rdram, fs::text_ready) == 0) {
        call_by_address(rdram, ctx, text_init_once_routine);
    }
    for (uint32_t k = 0; k < fs::frame_callback_count; ++k) {
        uint32_t callback = game_word(rdram, fs::frame_callbacks + 4 * k);
        if (callback != 0) {
            call_by_address(rdram, ctx, callback);
        }
    }
}

} // namespace

// The game's loop never ends on an empty mask: that answers 0 and leaves the seed alone.
extern "C" void random_mask_bit_pick_800889BC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t mask = game_word(rdram, fs::mask_table + 4 * (a_u32(ctx, reg::a0) & 0xFF));
    if (mask == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    int32_t n;
    do {
        n = main_a::game_rand_below(rdram, 32.0f);
    } while (!(mask & (1u << n)));
    set_reg(ctx, reg::v0, uint32_t(n));
}

extern "C" void car_slot0_model_remove_80088B34(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, uint32_t(s16_at(rdram, fs::car_slot0_root)), 1, 0);
    call_by_address(rdram, ctx, instance_remove_ex_routine);
}

extern "C" void frame_hold_clear_80088B60(uint8_t* rdram, GameContext*) { game_byte(rdram, fs::frame_hold) = 0; }

extern "C" void framebuffer_override_end_80088B6C(uint8_t* rdram, GameContext*) {
    game_word(rdram, current_display_record(rdram) + fs::display_framebuffer) = game_word(rdram, fs::saved_framebuffer);
    game_byte(rdram, fs::frame_hold) = 0;
}

extern "C" void frame_callbacks_run_80088B9C(uint8_t* rdram, GameContext* ctx) { run_frame_callbacks(rdram, ctx); }

extern "C" void players_update_relay_80088C04(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    call_by_address(rdram, ctx, players_update_routine);
}

extern "C" void font_select_80088C24(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, select_font(rdram, ctx, a_u32(ctx, reg::a0)));
}

extern "C" void frame_handoff_sync_80088C64(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    const uint32_t message = frame.address(0x1E);
    game_byte(rdram, fs::handoff_pending) = 1;
    game_half(rdram, message) = fs::handoff_message;
    os::send_message(rdram, ctx, fs::scheduler_queue, message, 1);
    game_byte(rdram, fs::frame_start_block) = 0;
    // One stale start is dropped, a fresh one awaited, and whatever else is queued drained.
    os::recv_message(rdram, ctx, fs::frame_start_queue, 0, 0);
    os::recv_message(rdram, ctx, fs::frame_start_queue, 0, 1);
    while (os::recv_message(rdram, ctx, fs::frame_start_queue, 0, 0) != -1) {
    }
    game_byte(rdram, fs::frame_start_block) = 1;
    game_byte(rdram, fs::frame_started) = 0;
    for (uint32_t k = 0; k < 2; ++k) {
        game_word(rdram, fs::list_pointer_copies[k]) = game_word(rdram, fs::list_pointers + 4 * k);
    }
    set_args(ctx, game_word(rdram, fs::text_set_index) == 1 ? 6 : 8);
    font_select_80088C24(rdram, ctx);
    set_args(ctx, 1);
    call_by_address(rdram, ctx, text_style_set_routine);
    call_by_address(rdram, ctx, players_update_routine);
    run_frame_callbacks(rdram, ctx);
}

extern "C" void frame_hold_set_80088D98(uint8_t* rdram, GameContext*) { game_byte(rdram, fs::frame_hold) = 1; }

extern "C" void framebuffer_override_begin_80088DA8(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = current_display_record(rdram) + fs::display_framebuffer;
    game_word(rdram, fs::saved_framebuffer) = game_word(rdram, record);
    game_word(rdram, record) = a_u32(ctx, reg::a0);
    game_byte(rdram, fs::frame_hold) = 1;
}
