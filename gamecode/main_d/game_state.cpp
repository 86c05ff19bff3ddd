// The game-state step.
#include "gamecode/main_d/game_state.hpp"

#include "gamecode/main_d/flow_natives.hpp"
#include "gamecode/main_d/screen_flow.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::state;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

uint32_t car_of(uint8_t* rdram, uint32_t player) { return game_byte(rdram, setup_of(player)); }

bool car_has_finished(uint8_t* rdram, uint32_t player) {
    return game_byte(rdram, car_body + car_body_size * car_of(rdram, player) + car_finished) != 0;
}

int32_t players(uint8_t* rdram) { return int16_t(game_half(rdram, player_count)); }

void set_state(uint8_t* rdram, uint32_t value) { game_word(rdram, game_state) = value; }

void race(uint8_t* rdram, GameContext* ctx) {
    call_args(rdram, ctx, routine::race_frame_update);
    int16_t cue = int16_t(game_half(rdram, start_cue_index));
    if (cue != -1 && state_timer_elapsed(rdram) > 4.0f) {
        sound_effect(rdram, ctx, game_half(rdram, follow_cue_sounds + 2 * uint32_t(cue)));
        game_half(rdram, start_cue_index) = 0xFFFF;
    }
    call_args(rdram, ctx, routine::player_wreck_request_step);

    if (game_byte(rdram, race_finishing) != 0) {
        call_args(rdram, ctx, routine::race_cars_settled);
        if (v0_u32(ctx) != 0) {
            call_args(rdram, ctx, routine::car_on_track_test, 0);
            bool all_on_track = v0_u32(ctx) != 0;
            if (players(rdram) >= 2) {
                call_args(rdram, ctx, routine::car_on_track_test, 1);
                all_on_track = all_on_track && v0_u32(ctx) != 0;
            }
            if (all_on_track || game_byte(rdram, it_mode) != 0) {
                set_state(rdram, 4);
            }
        }
        if (state_timer_remaining(rdram) > 0.5f) {
            // The limit was extended (a checkpoint).
            time_over_clear_hook(rdram, ctx);
            game_byte(rdram, race_finishing) = 0;
        }
    } else if (state_timer_remaining(rdram) <= 0.5f) {
        bool finish = true;
        if (game_byte(rdram, time_limit_suppress) != 0) {
            bool done = car_has_finished(rdram, 0);
            if (done && players(rdram) >= 2) {
                done = car_has_finished(rdram, 1);
                if (done) {
                    four_player_finish_check(rdram, ctx);
                    done = v0_u32(ctx) != 0;
                }
            }
            float minimum = game_float(rdram, minimum_race_time + (game_word(rdram, television) == 0 ? 4 : 0));
            finish = done || !(game_float(rdram, timer_game_time) > minimum);
        }
        if (finish) {
            game_byte(rdram, race_finishing) = 1;
            uint32_t laps = game_half(rdram, race_laps);
            auto short_of_laps = [&](uint32_t player) {
                return laps != game_byte(rdram, car_record + car_record_size * car_of(rdram, player) + laps_completed);
            };
            if (short_of_laps(0) || (players(rdram) >= 2 && short_of_laps(1))) {
                sound_effect(rdram, ctx, 0x5A);
                game_byte(rdram, time_over_flag) = 1;
            }
        }
    }
    if (car_has_finished(rdram, 0) || (players(rdram) >= 2 && car_has_finished(rdram, 1))) {
        call_args(rdram, ctx, routine::finish_place_panels_update, 1);
    }
}

void race_over(uint8_t* rdram, GameContext* ctx) {
    call_args(rdram, ctx, routine::rumble_stop_all);
    call_args(rdram, ctx, routine::finish_place_panels_update, 1);
    call_args(rdram, ctx, routine::cars_shown_step);
    bool results = state_timer_remaining(rdram) <= 0.5f && game_byte(rdram, it_mode) == 0;
    if (!results) {
        set_args(ctx, game_half(rdram, pad_pressed_any));
        online_start_buttons(rdram, ctx);
        results = (v0_u32(ctx) & button::start) != 0;
    }
    if (results) {
        call_args(rdram, ctx, routine::sound_queue_push, 0x40000000);
        set_state(rdram, 6);
    }
}

void race_setup(uint8_t* rdram, GameContext* ctx) {
    uint32_t type = game_word(rdram, race_type);
    bool kept = false;
    if (type == 0 || (type == 2 && game_byte(rdram, records_kept) != 0)) {
        // Added tracks that take track 11's place keep its records.
        set_reg(ctx, reg::t7, game_byte(rdram, race_track));
        added_track_number_hook(rdram, ctx);
        if (a_u32(ctx, reg::t7) == 11) {
            game_word(rdram, race_type) = 2;
            kept = true;
        }
    }
    game_byte(rdram, records_kept) = kept ? 1 : 0;

    call_args(rdram, ctx, routine::frame_time_reset);
    call_args(rdram, ctx, routine::players_update);
    four_player_counts_restore(rdram, ctx);
    call_args(rdram, ctx, routine::players_swap_if_unordered);
    call_args(rdram, ctx, routine::laps_done_clear);
    call_args(rdram, ctx, routine::race_events_update);
    call_args(rdram, ctx, routine::race_grid_setup);
    game_byte(rdram, 0x8010F244) = game_byte(rdram, 0x800D5798);
    set_state(rdram, 8);
}

// True when the countdown begins this frame.
bool race_start(uint8_t* rdram, GameContext* ctx) {
    call_args(rdram, ctx, routine::race_start_step, 1, 0);
    if (v0_u32(ctx) == 0) {
        return false;
    }
    game_byte(rdram, setup_of(0) + 0x21) = 0;
    game_byte(rdram, setup_of(1) + 0x21) = 0;
    game_byte(rdram, countdown_restart) = 1;
    call_args(rdram, ctx, routine::state_reset_by_index, 0);
    game_float(rdram, wreck_time) = game_float(rdram, timer_game_time);
    set_state(rdram, 10);
    call_args(rdram, ctx, routine::players_update);
    return true;
}

void countdown(uint8_t* rdram, GameContext* ctx) {
    call_args(rdram, ctx, routine::finished_cars_step);
    call_args(rdram, ctx, routine::race_views_step);
    call_args(rdram, ctx, routine::track_prop_anim_update);
    call_args(rdram, ctx, routine::car_slot_step_c, uint32_t(int32_t(int16_t(game_half(rdram, 0x800F5C50)))));
    if (game_byte(rdram, countdown_restart) != 0) {
        game_float(rdram, race_time_float) = 3.5f;
        game_byte(rdram, countdown_restart) = 0;
        game_float(rdram, race_time_accum) = game_float(rdram, timer_game_time);
    }
    int32_t shown = trunc_to_s32(game_float(rdram, countdown_offset) + state_timer_remaining(rdram));
    game_half(rdram, countdown_value) = uint16_t(shown);
    if (shown <= 0) {
        set_state(rdram, 9);
        game_float(rdram, race_time_accum) = game_float(rdram, timer_game_time);
    }
    if (game_word(rdram, race_type) == 2 && game_byte(rdram, it_mode) == 0) {
        auto holds_wreck_button = [&](uint32_t player) {
            uint32_t setup = setup_of(player);
            return (game_half(rdram, setup + 4) & game_half(rdram, setup + 0x18)) != 0;
        };
        bool it = players(rdram) >= 2 && (holds_wreck_button(0) || holds_wreck_button(1));
        game_byte(rdram, it_mode) = it ? 1 : 0;
    }
    call_args(rdram, ctx, routine::player_wreck_request_step);
}

void start(uint8_t* rdram, GameContext* ctx) {
    float now = game_float(rdram, timer_game_time);
    if (game_word(rdram, race_type) == 2) {
        bool it = game_byte(rdram, it_mode) != 0;
        game_float(rdram, race_time_float) = game_byte(rdram, records_kept) != 0 || it ? 300.0f : 999.0f;
        game_float(rdram, race_time_accum) = now;
        if (it) {
            game_byte(rdram, setup_of(0) + 0x21) = 0;
            game_byte(rdram, setup_of(1) + 0x21) = 1;
            game_byte(rdram, 0x800D5750) = 1;
            call_args(rdram, ctx, routine::car_wreck, 1, 0);
        }
    } else {
        if (game_byte(rdram, checkpoint_start) == 0) {
            call_args(rdram, ctx, routine::checkpoint_time_compute);
            game_float(rdram, race_time_float) = ctx->fpr[0].fl;
        } else {
            set_reg(ctx, reg::t6, uint32_t(int32_t(int8_t(game_byte(rdram, difficulty_setting)))));
            checkpoint_difficulty_hook(rdram, ctx, reg::t6);
            int32_t difficulty = a_s32(ctx, reg::t6);
            float factor = game_float(rdram, checkpoint_factor) * float(5 - difficulty) + 1.0f;
            game_float(rdram, race_time_float) = factor * float(int16_t(game_half(rdram, checkpoint_table)));
            race_time_limit_hook(rdram, ctx);
        }
        game_float(rdram, race_time_accum) = now;
    }
    announcer_cue_hook(rdram, ctx, 0);
    sound_effect(rdram, ctx, 0x6C);
    call_args(rdram, ctx, routine::music_start, 2, game_byte(rdram, music_choice));
    game_word(rdram, 0x8010C048) = 0;
    game_byte(rdram, 0x8010C052) = 0;
    set_state(rdram, 3);

    uint32_t r = game_random_step(rdram, random_seed);
    int32_t cue = trunc_to_s32(float(r) * 3.0f / 32768.0f);
    game_half(rdram, start_cue_index) = uint16_t(cue);
    sound_effect(rdram, ctx, game_half(rdram, start_cue_sounds + 2 * uint32_t(cue)));
}

// The front-end fog, set once when a race hands back to the front end.
void front_end_fog(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t which : {0u, 1u}) {
        GameStackFrame frame(ctx, 0x20);
        frame.set_stack_arg(rdram, 4, game_byte(rdram, fog_colour + 2));
        frame.set_stack_arg(rdram, 5, 255);
        frame.set_stack_arg(rdram, 6, which);
        call_args(rdram, ctx, routine::vertex_record_fill, 996, 1000, game_byte(rdram, fog_colour),
                  game_byte(rdram, fog_colour + 1));
    }
}

void no_controller_message(uint8_t* rdram, GameContext* ctx) {
    bool german = game_word(rdram, language_index) == 1;
    call_args(rdram, ctx, routine::menu_screen_set, german ? 7 : 8);
    call_args(rdram, ctx, routine::text_style_set, 20);
    uint32_t text = game_word(rdram, message_texts + 4 * game_word(rdram, language_index));
    int32_t x = int32_t(game_word(rdram, message_scroll_x));
    call_args(rdram, ctx, routine::text_draw, uint32_t(int32_t(int16_t(x))), 200, text);
    game_word(rdram, message_scroll_x) = uint32_t(x - 1);
    call_args(rdram, ctx, routine::text_measure, text, 0xFFFFFFFF);
    if (int32_t(game_word(rdram, message_scroll_x)) < -a_s32(ctx, reg::v0)) {
        game_word(rdram, message_scroll_x) = 308;
    }
    call_args(rdram, ctx, routine::menu_screen_set, german ? 6 : 8);
}

void hud(uint8_t* rdram, GameContext* ctx) {
    online_player_records_swap_in(rdram, ctx);
    call_args(rdram, ctx, routine::active_objects_step);
    call_args(rdram, ctx, routine::surface_effects_frame);
    call_args(rdram, ctx, routine::entry_table_scan);
    call_args(rdram, ctx, routine::hud_draw, 0);
    online_player_records_swap_back(rdram, ctx);
    if (game_byte(rdram, no_controller_flag) != 0) {
        no_controller_message(rdram, ctx);
    }
}

} // namespace

extern "C" void game_state_step_800AE670(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    engine_preview_tick_hook(rdram, ctx);
    results_player_count_hook(rdram, ctx);
    if (game_byte(rdram, first_frame_done) == 0) {
        game_word(rdram, 0x800D5700) = 1;
        sound_effect(rdram, ctx, 0x8001);
        game_byte(rdram, first_frame_done) = 1;
    }

    uint32_t entry_state = game_word(rdram, game_state);
    switch (entry_state) {
    case 0: call_args(rdram, ctx, routine::screen_flow_step); break;
    case 1:
        game_byte(rdram, car_setups) = 0;
        call_args(rdram, ctx, routine::track_select_step);
        break;
    case 2:
        call_args(rdram, ctx, routine::car_select_step);
        game_byte(rdram, it_mode) = 0;
        game_byte(rdram, 0x800D5750) = 0;
        game_byte(rdram, records_kept) = 0;
        break;
    case 3: race(rdram, ctx); break;
    case 4: call_args(rdram, ctx, routine::race_over_begin); break;
    case 5: race_over(rdram, ctx); break;
    case 6: call_args(rdram, ctx, routine::race_results_step); break;
    case 7:
        race_setup(rdram, ctx);
        if (race_start(rdram, ctx)) {
            countdown(rdram, ctx);
        }
        break;
    case 8:
        if (race_start(rdram, ctx)) {
            countdown(rdram, ctx);
        }
        break;
    case 9: start(rdram, ctx); break;
    case 10: countdown(rdram, ctx); break;
    default: break;
    }

    uint32_t state_now = game_word(rdram, game_state);
    if (entry_state <= 10 && (state_now == 3 || state_now == 10)) {
        call_args(rdram, ctx, routine::player_finish_step, 0, 0x800E79F4);
        if (int16_t(game_half(rdram, view_count)) >= 2) {
            call_args(rdram, ctx, routine::player_finish_step, 1, 0x800E7A34);
        }
    }
    players4_test_finish(rdram, ctx);
    if (state_now != entry_state && state_now == 0) {
        front_end_fog(rdram, ctx);
    }
    if (game_byte(rdram, screens::screen18_entered) == 0) {
        hud(rdram, ctx);
    }
}
