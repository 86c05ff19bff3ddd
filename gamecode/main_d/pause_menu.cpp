// The pause menu and the game flow step.
#include "gamecode/main_d/pause_menu.hpp"

#include "gamecode/main_d/flow_natives.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::pause;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

uint32_t object_list_create(uint8_t* rdram, GameContext* ctx, uint32_t descriptors, uint32_t count) {
    call_args(rdram, ctx, routine::object_list_create, 0, 0, descriptors, count);
    return v0_u32(ctx);
}

void release_chain(uint8_t* rdram, GameContext* ctx, uint32_t head) {
    uint32_t object = game_word(rdram, head);
    if (object != 0) {
        call_args(rdram, ctx, routine::object_chain_release, object);
        game_word(rdram, head) = 0;
    }
}

void panel_box(uint8_t* rdram, GameContext* ctx, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, 176);
    frame.set_stack_arg(rdram, 5, 0);
    frame.set_stack_arg(rdram, 6, 0);
    frame.set_stack_arg(rdram, 7, 0);
    call_args(rdram, ctx, routine::player_views_setup, x0, y0, x1, y1);
}

void menu_update(uint8_t* rdram, GameContext* ctx, uint32_t mode) {
    set_reg(ctx, reg::a1, mode);
    call_by_address(rdram, ctx, routine::pause_menu_update);
}

void close_menu(uint8_t* rdram, GameContext* ctx) {
    menu_update(rdram, ctx, 0);
    call_by_address(rdram, ctx, routine::pause_menu_close);
}

void pause(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    uint64_t s6 = ctx->gpr[reg::s6];
    set_reg(ctx, reg::s6, player);
    pause_player_record(rdram, ctx);
    ctx->gpr[reg::s6] = s6;
    menu_update(rdram, ctx, 1);
    game_word(rdram, saved_engine_slots) = game_word(rdram, engine_slots);
    game_word(rdram, saved_engine_slots + 4) = game_word(rdram, engine_slots + 4);
    pause_music_begin(rdram, ctx);
    call_args(rdram, ctx, routine::sound_request_wait);
    call_args(rdram, ctx, routine::sound_queue_push, 0x40000000);
    pause_music_flag_clear(rdram, ctx);
    game_byte(rdram, cursor) = 0;
    game_half(rdram, rumble_enable) = 0;
    call_args(rdram, ctx, routine::rumble_stop_all);
    call_args(rdram, ctx, routine::port_active_set, 0xFFFFFFFF, 0);
    call_args(rdram, ctx, routine::port_active_set, game_byte(rdram, car_setups + 1), 1);
    if (int16_t(game_half(rdram, player_count)) >= 2) {
        call_args(rdram, ctx, routine::port_active_set, game_byte(rdram, car_setups + car_setup_size + 1), 1);
    }
}

void resume(uint8_t* rdram, GameContext* ctx) {
    close_menu(rdram, ctx);
    if (game_word(rdram, game_state) != 10) {
        pause_music_resume(rdram, ctx);
        call_args(rdram, ctx, routine::music_start, 2, game_byte(rdram, 0x800D5775));
    }
    pause_music_flag_clear(rdram, ctx);
    call_args(rdram, ctx, routine::engine_sound_start_car, game_word(rdram, saved_engine_slots) - 1, 0);
    uint32_t second = game_word(rdram, saved_engine_slots + 4);
    if (second != 0) {
        call_args(rdram, ctx, routine::engine_sound_start_car, second - 11, 1);
    }
    game_half(rdram, rumble_enable) = 1;
}

void end_race(uint8_t* rdram, GameContext* ctx) {
    game_byte(rdram, race_restart_flag) = game_byte(rdram, menu_mode) == 5 ? 1 : 0;
    close_menu(rdram, ctx);
    call_args(rdram, ctx, routine::race_end_step);
}

bool unplugged(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    online_race_active(rdram, ctx);
    return v0_u32(ctx) == 0 && int8_t(game_byte(rdram, player_ports + player)) != -1 &&
           (game_byte(rdram, pad_errors + 6 * player) & 0x08) != 0;
}

bool layout_guards_clear(uint8_t* rdram) {
    auto clear = [&](uint32_t from) {
        for (uint32_t i = 0; i < 8; ++i) {
            if (game_byte(rdram, from + i) != 0) {
                return false;
            }
        }
        return true;
    };
    return clear(layout_guard_a) && (int16_t(game_half(rdram, player_count)) < 2 || clear(layout_guard_b));
}

// A panel that closes back to the pause menu on B or START (modes 2 and 4).
void option_panel(uint8_t* rdram, GameContext* ctx, uint32_t player, bool leave, uint32_t screen) {
    if (player == 0) {
        call_args(rdram, ctx, screen, 1);
    }
    if (leave) {
        call_args(rdram, ctx, screen, 0);
        menu_update(rdram, ctx, 1);
    }
}

enum class Served { go_on, done };

Served pause_menu_input(uint8_t* rdram, GameContext* ctx, uint32_t buttons, bool leave) {
    set_reg(ctx, reg::a0, buttons);
    set_reg(ctx, reg::v0, leave ? 1 : 0);
    pause_extras_input(rdram, ctx);
    buttons = a_u32(ctx, reg::a0);
    if ((buttons & (button::b | button::start)) != 0) {
        resume(rdram, ctx);
        return Served::done;
    }
    uint32_t item = game_byte(rdram, cursor);
    if ((buttons & button::a) != 0) {
        if (item == 0) {
            resume(rdram, ctx);
            return Served::done;
        }
        if (item >= 1 && item <= 3) {
            sound_effect(rdram, ctx, 0x31);
            menu_update(rdram, ctx, item + 1);
            return Served::done;
        }
        if (item == 4 || item == 5) {
            if (state_timer_elapsed(rdram) >= float(confirm_after_seconds)) {
                sound_effect(rdram, ctx, 0x31);
                menu_update(rdram, ctx, item + 1);
                return Served::done;
            }
            // Within the race's first seconds the race ends without a confirmation.
            game_byte(rdram, menu_mode) = uint8_t(item + 1);
            end_race(rdram, ctx);
            return Served::go_on;
        }
    }
    if ((buttons & button::up) != 0) {
        sound_effect(rdram, ctx, 0x3B);
        game_byte(rdram, cursor) = uint8_t(item == 0 ? 5 : item - 1);
        return Served::done;
    }
    if ((buttons & button::down) != 0) {
        sound_effect(rdram, ctx, 0x44);
        game_byte(rdram, cursor) = uint8_t(item == 5 ? 0 : item + 1);
        return Served::done;
    }
    return Served::go_on;
}

Served serve(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    uint32_t buttons = game_half(rdram, car_setups + car_setup_size * player + 2);
    bool leave = (buttons & (button::b | button::start)) != 0;
    switch (game_byte(rdram, menu_mode)) {
    case 0:
        if ((buttons & button::start) != 0 || unplugged(rdram, ctx, player)) {
            pause(rdram, ctx, player);
            return Served::done;
        }
        return Served::go_on;
    case 2:
        option_panel(rdram, ctx, player, leave, routine::panel_mode2_step);
        return Served::go_on;
    case 3:
        // B and START do nothing here: only the controls page's close request ends the panel.
        if (player == 0) {
            call_args(rdram, ctx, routine::controller_layout_screen, 1);
        }
        layout_close_request_take(rdram, ctx);
        if (v0_u32(ctx) != 0 && layout_guards_clear(rdram)) {
            call_args(rdram, ctx, routine::controller_layout_screen, 0);
            menu_update(rdram, ctx, 1);
        }
        return Served::go_on;
    case 4:
        option_panel(rdram, ctx, player, leave, routine::sound_options_screen);
        return Served::go_on;
    case 5:
    case 6:
        if ((buttons & (button::left | button::right)) != 0) {
            game_byte(rdram, confirm_choice) = game_byte(rdram, confirm_choice) == 0 ? 1 : 0;
            sound_effect(rdram, ctx, 0x3B);
        }
        if (leave) {
            menu_update(rdram, ctx, 1);
        } else if ((buttons & button::a) != 0) {
            if (game_byte(rdram, confirm_choice) == 1) {
                end_race(rdram, ctx);
            } else {
                menu_update(rdram, ctx, 1);
            }
        }
        return Served::go_on;
    default:
        return pause_menu_input(rdram, ctx, buttons, leave);
    }
}

} // namespace

extern "C" void pause_menu_update_800AFB50(uint8_t* rdram, GameContext* ctx) {
    uint32_t mode = a_u32(ctx, reg::a1) & 0xFF;
    GameStackFrame frame(ctx, 0x20);
    pause_item_positions_hook(rdram, ctx);
    game_byte(rdram, menu_mode) = uint8_t(mode);
    release_chain(rdram, ctx, list_head);
    release_chain(rdram, ctx, panel_head);
    call_args(rdram, ctx, routine::menu_screen_step, 0);
    if (mode == 1) {
        if (game_word(rdram, backdrop_head) == 0) {
            game_word(rdram, backdrop_head) = object_list_create(rdram, ctx, backdrop_objects, 1);
        }
        if (game_word(rdram, language_index) == 1) {
            panel_box(rdram, ctx, 65, 42, 255, 195);
        } else {
            panel_box(rdram, ctx, 85, 42, 235, 195);
        }
        game_word(rdram, list_head) = object_list_create(rdram, ctx, menu_objects, 13);
    } else if (mode >= 5) {
        game_byte(rdram, confirm_choice) = 0;
        panel_box(rdram, ctx, 70, 55, 250, 105);
        game_word(rdram, panel_head) = object_list_create(rdram, ctx, panel_objects, 5);
    }
}

extern "C" void pause_menu_close_800AFCC4(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    release_chain(rdram, ctx, list_head);
    release_chain(rdram, ctx, panel_head);
    release_chain(rdram, ctx, backdrop_head);
    call_args(rdram, ctx, routine::menu_screen_step, 0);
}

extern "C" void game_flow_step_800AFD44(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    pause_music_setting_watch(rdram, ctx);
    uint32_t state = game_word(rdram, game_state);
    if (state != 3 && state != 10) {
        return;
    }
    for (uint32_t player = 0; int32_t(player) < int16_t(game_half(rdram, player_count)); ++player) {
        if (serve(rdram, ctx, player) == Served::done) {
            return;
        }
    }
}
