// Screen dispatch and the per-frame screen flow of the front end.
#include "gamecode/main_d/screen_flow.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::screens;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

void dispatch(uint8_t* rdram, GameContext* ctx, uint32_t kind, int32_t id) {
    uint64_t s0 = ctx->gpr[reg::s0], s1 = ctx->gpr[reg::s1];
    set_reg(ctx, reg::s0, kind);
    set_reg(ctx, reg::s1, uint32_t(id));
    call_by_address(rdram, ctx, routine::menu_screen_dispatch);
    ctx->gpr[reg::s0] = s0;
    ctx->gpr[reg::s1] = s1;
}

int32_t current(uint8_t* rdram) { return int16_t(game_half(rdram, current_screen)); }

// The screen after a timed one: 19 wraps to 15.
uint32_t following(int32_t id) { return id + 1 == 19 ? 15 : uint32_t(id + 1); }

// The 15-16-17-18 cycle of the attract screens.
uint32_t cycle(uint8_t* rdram, uint32_t next) {
    if (next == 15) {
        int32_t count = int32_t(game_word(rdram, cycle_count));
        if (count < 0) {
            next = 16;
        } else if (++count == 5) {
            game_word(rdram, cycle_count) = 0xFFFFFFFF;
        } else {
            game_word(rdram, cycle_count) = uint32_t(count);
            next = 17;
        }
    }
    if (next == 17 && int32_t(game_word(rdram, cycle_count)) < 0) {
        next = 18;
        game_word(rdram, cycle_count) = 0;
    }
    if (next == 0 && int32_t(game_word(rdram, cycle_count)) < 0) {
        game_word(rdram, cycle_count) = 0;
    }
    return next;
}

void change_screen(uint8_t* rdram, GameContext* ctx, uint32_t next) {
    next = cycle(rdram, next);
    game_word(rdram, next_screen) = next;
    dispatch(rdram, ctx, 0, current(rdram));
    if (game_float(rdram, timer_game_time) > float(time_reset_limit_seconds)) {
        call_by_address(rdram, ctx, routine::frame_time_reset);
        call_by_address(rdram, ctx, routine::players_update);
    }
    call_by_address(rdram, ctx, routine::players_update);
    set_args(ctx, 0);
    call_by_address(rdram, ctx, routine::pak_files_save_all);
    if (next == 0 || (next >= 14 && next <= 17)) {
        set_args(ctx, 1);
        call_by_address(rdram, ctx, routine::front_end_overlay_load);
    }
    if (next >= 15 && next <= 18) {
        game_float(rdram, music_level) = 1.0f;
        set_args(ctx, 0x000BFFFF);
        call_by_address(rdram, ctx, routine::sound_queue_push);
    }
    dispatch(rdram, ctx, 1, int32_t(next));
    game_byte(rdram, screen18_entered) = next == 18 ? 1 : 0;
}

} // namespace

extern "C" void menu_screen_dispatch_800AE0D4(uint8_t* rdram, GameContext* ctx) {
    uint32_t whole_s0 = a_u32(ctx, reg::s0);
    uint32_t kind = whole_s0 & 0xFF;
    int32_t id = int16_t(a_u32(ctx, reg::s1));
    GameStackFrame frame(ctx, 0x20);
    if (uint32_t(id) <= 18) {
        if (id == 12) {
            set_args(ctx, whole_s0);
        } else if (id == 18) {
            set_args(ctx, kind, 1, 0xFFFFFFFF);
        } else {
            set_args(ctx, kind);
        }
        call_by_address(rdram, ctx, table[id]);
    }
    if (kind == 0) {
        game_byte(rdram, screen_left_code) = 4;
        game_half(rdram, previous_screen) = uint16_t(id);
        game_half(rdram, current_screen) = 0xFFFF;
    } else {
        game_half(rdram, current_screen) = uint16_t(id);
    }
}

extern "C" void screen_flow_step_800AE288(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    game_byte(rdram, screen18_entered) = 0;

    if (game_byte(rdram, demo_race) == 2) {
        dispatch(rdram, ctx, 0, current(rdram));
        game_byte(rdram, demo_race) = 0;
        game_byte(rdram, 0x800E7BCF) = 0;
        game_half(rdram, current_screen) = 0xFFFF;
        game_half(rdram, previous_screen) = 0xFFFF;
        game_float(rdram, 0x8010C16C) = 0.0f;
        game_float(rdram, 0x8010C174) = 0.0f;
        game_word(rdram, game_state) = 1;
        return;
    }

    int32_t id = current(rdram);
    bool moved_on = false;
    if (int32_t(game_word(rdram, next_screen)) == id && id >= 14) {
        float remaining = game_float(rdram, race_time_float) - state_timer_elapsed(rdram);
        if (remaining <= 0.5f) {
            uint32_t next = id == 14 ? (game_byte(rdram, after_14_choice) == 0 ? 15 : 13) : following(id);
            game_word(rdram, next_screen) = next;
            moved_on = true;
        } else if ((game_half(rdram, pad_pressed_any) & button::a) != 0 && id != 14) {
            game_word(rdram, next_screen) = following(id);
            moved_on = true;
        }
    }
    if (!moved_on) {
        int32_t next = int32_t(game_word(rdram, next_screen));
        if ((next == id || game_byte(rdram, continue_players) != 0) && next >= 15) {
            call_by_address(rdram, ctx, routine::player_ports_assign);
            if (v0_u32(ctx) != 0) {
                game_half(rdram, 0x80023066) = 0;
                game_half(rdram, 0x80023064) = 0;
                game_word(rdram, next_screen) = 0;
                set_args(ctx, 0x59);
                call_by_address(rdram, ctx, routine::sound_effect_play);
            }
        }
    }

    set_args(ctx, uint32_t(current(rdram)), next_screen);
    game_state_request_filter(rdram, ctx);
    uint32_t next = game_word(rdram, next_screen);
    if (int32_t(next) == current(rdram)) {
        dispatch(rdram, ctx, 1, int32_t(next));
        return;
    }
    change_screen(rdram, ctx, next);
}
