// The race options: the options record copied into the race's working globals, the options
// screen's title and rows, and the screen's step (moving between rows, switching options,
// leaving, and a second player joining while it is open).
#include <array>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/front_end_screens.hpp"
#include "gamecode/main_c/text_layout.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace ro = gamecode::race_options;
namespace fe = gamecode::front_end;

namespace {

constexpr uint32_t font_select_routine = 0x8008'8C24u;       // a0 font
constexpr uint32_t text_style_set_routine = 0x8007'37E4u;    // a0 style
constexpr uint32_t text_measure_routine = 0x8007'32ACu;      // a0 text, a1 -1 -> v0 width
constexpr uint32_t text_draw_routine = 0x8007'34E0u;         // a0 x, a1 y, a2 text
constexpr uint32_t sound_effect_play_routine = 0x8006'4908u;
constexpr uint32_t object_release_routine = 0x8005'FED8u;
constexpr uint32_t object_list_create_routine = 0x8006'04FCu;  // a0, a1 0, a2 list, a3 count -> v0
constexpr uint32_t pak_manager_routine = 0x8009'8D14u;       // a0 1: re-check the known paks
constexpr uint32_t screen_slots_release_routine = 0x8009'3A84u;
constexpr uint32_t frame_box_create_routine = 0x8009'3B38u;
constexpr uint32_t second_player_join_routine = 0x8009'3E08u;
constexpr uint32_t front_end_helper_routine = 0x803A'A8C4u;
constexpr uint32_t front_end_car_preview_setup_routine = 0x803A'ADA0u;
constexpr uint32_t front_end_car_preview_routine = 0x803A'A92Cu;

// Race globals the options are copied into.
namespace dest {
constexpr uint32_t laps = 0x8010'C0E2u;            // u16
constexpr uint32_t opponents = 0x800D'3E90u;       // u16
constexpr uint32_t reversed = 0x8011'9848u;
constexpr uint32_t mirrored = 0x800D'0190u;
constexpr uint32_t fog = 0x800D'1FA8u;
constexpr uint32_t drift = 0x8010'D388u;
constexpr uint32_t difficulty = 0x8010'C211u;
constexpr uint32_t option_11 = 0x800D'5798u;
constexpr uint32_t wreck_rule = 0x8010'BC98u;
constexpr uint32_t option_25 = 0x8010'C17Bu;
constexpr uint32_t option_18 = 0x8010'C160u;
// O[2]..O[9] in order, then O[16] and, last of all, O[24].
constexpr uint32_t options_2_to_9[] = {0x8010'C3E4u, 0x8010'C3EEu, 0x8010'C3F1u, 0x8010'C3F2u,
                                       0x8010'C425u, 0x8010'C434u, 0x8010'C441u, 0x8010'C44Au};
constexpr uint32_t option_16 = 0x800D'4160u;
constexpr uint32_t option_24 = 0x8010'C452u;
} // namespace dest

int32_t option(uint8_t* rdram, uint32_t k) { return s8_at(rdram, ro::option(k)); }
int32_t word(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

// Track 11's rules (the track number as the added-track hook leaves it in `r`).
bool track_11(uint8_t* rdram, GameContext* ctx, int r, void (*hook)(uint8_t*, GameContext*)) {
    set_reg(ctx, r, game_byte(rdram, ro::track_number));
    hook(rdram, ctx);
    return a_s32(ctx, r) == 11;
}

void apply(uint8_t* rdram, GameContext* ctx) {
    const int32_t m = word(rdram, ro::race_mode), g = word(rdram, ro::game_mode);
    const bool circuit = m == 1, forced_off = m == 2 || m == 3;
    const uint32_t race = ro::circuit_settings + 4 * uint32_t(s8_at(rdram, ro::circuit_race));
    const uint32_t race_bits = game_byte(rdram, race + 1);
    // The circuit record is read in circuit races only (its word may be 0 otherwise).
    const uint32_t record_bits = circuit ? game_byte(rdram, game_word(rdram, ro::circuit_record) + 1) : 0;
    const bool game_screen_18 = g == 0 && word(rdram, ro::screen_word) == 18;
    const bool rule_off_by_mode = g == 2 || (g == 0 && !game_screen_18);
    const uint32_t track = game_byte(rdram, ro::track_number);
    const bool fixed = game_byte(rdram, ro::fixed_settings) != 0;

    game_half(rdram, dest::laps) = uint16_t(circuit ? 3 : option(rdram, 0));
    game_half(rdram, dest::opponents) = uint16_t(forced_off ? 0 : circuit ? 7 : option(rdram, 1));
    const bool reverse_off = track_11(rdram, ctx, reg::t8, added_track_kind_hook) || rule_off_by_mode;
    game_byte(rdram, dest::reversed) = uint8_t(reverse_off ? 0 : circuit ? race_bits & 1 : option(rdram, 12));
    const bool mirror_off = track_11(rdram, ctx, reg::t6, added_track_kind_hook_b) || rule_off_by_mode;
    game_byte(rdram, dest::mirrored) = uint8_t(mirror_off ? 0 : circuit ? (race_bits >> 1) & 1 : option(rdram, 13));
    const bool track_10 = game_screen_18 || track == 10;
    game_byte(rdram, dest::fog) =
        uint8_t(track_10 ? 1 : circuit ? game_byte(rdram, race + 2) : option(rdram, 14));
    game_byte(rdram, dest::drift) =
        uint8_t(track_10 ? 0 : circuit ? game_byte(rdram, race + 3) : option(rdram, 15));
    game_byte(rdram, dest::difficulty) = uint8_t(fixed ? 2 : circuit ? (record_bits >> 3) & 7 : option(rdram, 10));
    game_byte(rdram, dest::option_11) = uint8_t(circuit ? 2 : option(rdram, 11));
    game_byte(rdram, dest::wreck_rule) =
        uint8_t(fixed || forced_off ? 0 : circuit ? (record_bits >> 1) & 1 : option(rdram, 17));
    circuit_option_hook(rdram, ctx);
    game_byte(rdram, dest::option_25) = uint8_t(fixed || forced_off ? 0 : circuit ? 1 : option(rdram, 25));
    game_byte(rdram, dest::option_18) = uint8_t(option(rdram, 18));
    for (uint32_t k = 0; k < 8; ++k) {
        game_byte(rdram, dest::options_2_to_9[k]) = uint8_t(option(rdram, 2 + k));
    }
    game_byte(rdram, dest::option_16) = uint8_t(option(rdram, 16));
    ghost_race_hook(rdram, ctx);
    vessik::battle_test_switches(rdram, ctx);
    game_byte(rdram, dest::option_24) = uint8_t(option(rdram, 24));
}

bool second_text_set(uint8_t* rdram) { return word(rdram, ro::text_set_index) == 1; }

void text_level(uint8_t* rdram, GameContext* ctx, float level) {
    ctx->fpr[12].fl = level;
    text_level_set_80093FA8(rdram, ctx);
}

int32_t measure(uint8_t* rdram, GameContext* ctx, uint32_t text) {
    call_args(rdram, ctx, text_measure_routine, text, 0xFFFF'FFFFu);
    return a_s32(ctx, reg::v0);
}

void row_draw(uint8_t* rdram, GameContext* ctx) {
    const uint32_t row = a_u32(ctx, reg::s0), y_word = a_u32(ctx, reg::s2);
    const uint32_t label = a_u32(ctx, reg::s4), value = a_u32(ctx, reg::s6);
    const int32_t x = a_s32(ctx, reg::s5);
    GameStackFrame frame(ctx, 0x20);
    if (game_byte(rdram, ro::measuring) != 0) {
        call_args(rdram, ctx, font_select_routine, second_text_set(rdram) ? 6 : 9);
        game_half(rdram, ro::value_widths + 2 * row) = uint16_t(measure(rdram, ctx, value));
        return;
    }
    const bool selected = a_s32(ctx, reg::s0) == word(rdram, ro::selected_row);
    call_args(rdram, ctx, font_select_routine, second_text_set(rdram) ? 6 : selected ? 9 : 8);
    call_args(rdram, ctx, text_style_set_routine, selected ? 20 : 1);
    const int32_t y = word(rdram, y_word) - (selected ? 1 : 0);
    const int32_t label_x = x - 4 - measure(rdram, ctx, label);
    call_args(rdram, ctx, text_draw_routine, uint32_t(label_x), uint32_t(y), label);
    if (selected) {
        call_args(rdram, ctx, text_style_set_routine, 9);
    }
    call_args(rdram, ctx, text_draw_routine, uint32_t(x + 12), uint32_t(y), value);
    game_word(rdram, y_word) += ro::row_step;
}

// The label and value strings of a row (the labels step by one entry per text set, the values by
// two: kept as the game has them).
void row_strings(uint8_t* rdram, uint32_t row, uint32_t& label, uint32_t& value) {
    const uint32_t l = game_word(rdram, ro::text_set_index);
    const uint32_t v = uint32_t(option(rdram, ro::row_options[row]));
    if (row == 0) {
        label = ro::first_row_label;
        value = game_word(rdram, ro::first_row_values + 8 * l + 4 * v);
        return;
    }
    const uint32_t labels = row <= 8 ? ro::row_labels + 4 * row : row == 9 ? ro::row9_labels : ro::row10_labels;
    label = game_word(rdram, labels + 4 * l);
    value = game_word(rdram, ro::row_values + 8 * l + 4 * v);
}

void screen_draw(uint8_t* rdram, GameContext* ctx) {
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s4, reg::s5, reg::s6);
    GameStackFrame frame(ctx, 0x30);
    text_level(rdram, ctx, 0.0f);
    const bool in_race = word(rdram, ro::game_mode) != 0;
    if (game_byte(rdram, ro::measuring) == 0) {
        call_args(rdram, ctx, font_select_routine, 10);
        call_args(rdram, ctx, text_style_set_routine, 10);
        const uint32_t title = game_word(rdram, ro::titles + 4 * game_word(rdram, ro::text_set_index));
        const uint32_t font = text_layout::font_table + text_layout::font_size * game_byte(rdram, text_layout::current_font);
        const int32_t h = game_byte(rdram, font + text_layout::font_height);
        const int32_t x = (in_race ? 160 : 163) - measure(rdram, ctx, title) / 2;
        call_args(rdram, ctx, text_draw_routine, uint32_t(x), uint32_t(16 + (18 - h) / 2), title);
    }
    call_args(rdram, ctx, font_select_routine, second_text_set(rdram) ? 6 : 8);
    const uint32_t y_word = frame.address(0x28);
    game_word(rdram, y_word) = uint32_t(ro::first_row_y);
    for (uint32_t row = 0; row < ro::row_count; ++row) {
        uint32_t label = 0, value = 0;
        row_strings(rdram, row, label, value);
        set_reg(ctx, reg::s0, row);
        set_reg(ctx, reg::s2, y_word);
        set_reg(ctx, reg::s4, label);
        set_reg(ctx, reg::s5, in_race ? 160 : 156);
        set_reg(ctx, reg::s6, value);
        row_draw(rdram, ctx);
    }
    text_level(rdram, ctx, -1.0f);
    set_reg(ctx, reg::v0, 1);
}

void measuring_pass(uint8_t* rdram, GameContext* ctx) {
    game_byte(rdram, ro::measuring) = 1;
    screen_draw(rdram, ctx);
    game_byte(rdram, ro::measuring) = 0;
}

void release_list(uint8_t* rdram, GameContext* ctx, uint32_t list_word) {
    if (game_word(rdram, list_word) != 0) {
        call_args(rdram, ctx, object_release_routine, game_word(rdram, list_word));
        game_word(rdram, list_word) = 0;
    }
}

void screen_step(uint8_t* rdram, GameContext* ctx, bool run) {
    GameStackFrame frame(ctx, 0x28);
    const bool front_end = word(rdram, ro::game_mode) == 0;
    if (!run) {
        if (game_byte(rdram, ro::built) == 0) {
            return;
        }
        if (front_end) {
            call_by_address(rdram, ctx, front_end_helper_routine);
            release_list(rdram, ctx, ro::preview_list);
        } else {
            call_args(rdram, ctx, screen_slots_release_routine, 0);
        }
        release_list(rdram, ctx, ro::screen_list);
        game_byte(rdram, ro::built) = 0;
        return;
    }
    if (game_byte(rdram, ro::built) == 0) {
        if (front_end) {
            call_args(rdram, ctx, front_end_car_preview_setup_routine, 1, 1);
            call_args(rdram, ctx, object_list_create_routine, 0, 0, ro::preview_descriptors, 5);
            game_word(rdram, ro::preview_list) = v0_u32(ctx);
        } else {
            for (const auto& corners : {std::array<uint32_t, 4>{42, 50, 278, 193}, std::array<uint32_t, 4>{110, 15, 210, 34}}) {
                frame.set_stack_arg(rdram, 4, 0x80);
                frame.set_stack_arg(rdram, 5, 0);
                frame.set_stack_arg(rdram, 6, 0);
                frame.set_stack_arg(rdram, 7, 0);
                call_args(rdram, ctx, frame_box_create_routine, corners[0], corners[1], corners[2], corners[3]);
            }
        }
        call_args(rdram, ctx, object_list_create_routine, 0, 0, ro::screen_descriptors, 5);
        game_word(rdram, ro::screen_list) = v0_u32(ctx);
        game_word(rdram, ro::selected_row) = 0;
        measuring_pass(rdram, ctx);
        game_byte(rdram, ro::built) = 1;
    }
    if (front_end) {
        call_by_address(rdram, ctx, front_end_car_preview_routine);
    }
    call_args(rdram, ctx, pak_manager_routine, word(rdram, ro::game_mode) == 0 ? 1 : 0);

    const uint32_t pressed = game_half(rdram, ro::buttons_pressed);
    const uint32_t repeating = game_half(rdram, ro::buttons_repeating);
    int32_t selected = word(rdram, ro::selected_row);
    if (pressed & (ro::button_b | ro::button_start)) {
        call_args(rdram, ctx, sound_effect_play_routine, (pressed & ro::button_start) ? 0x50 : 0x32);
        game_word(rdram, ro::screen_word) = ro::left_screen_word;
        const int32_t depth = s16_at(rdram, ro::screen_depth) - 1;
        game_half(rdram, ro::screen_depth) = uint16_t(depth);
        game_half(rdram, ro::current_screen) = game_half(rdram, ro::screen_stack + 2 * uint32_t(depth));
    } else if (repeating & ro::button_up) {
        call_args(rdram, ctx, sound_effect_play_routine, 0x3B);
        selected = selected == 0 ? 10 : selected - 1;
    } else if (repeating & ro::button_down) {
        call_args(rdram, ctx, sound_effect_play_routine, 0x44);
        selected = selected == 10 ? 0 : selected + 1;
    }
    game_word(rdram, ro::selected_row) = uint32_t(selected);
    if (pressed & ro::buttons_left_right) {
        call_args(rdram, ctx, sound_effect_play_routine, 0x49);
        if (selected >= 0 && selected <= 10) {
            game_byte(rdram, ro::option(ro::row_options[selected])) ^= 1;
        }
        if (!front_end) {
            apply(rdram, ctx);
        }
    }
    if (pressed & ro::buttons_direction) {
        measuring_pass(rdram, ctx);
    }
    if (game_byte(rdram, fe::player_slots + fe::player_slot_size + fe::slot_controller) == fe::no_controller) {
        call_by_address(rdram, ctx, second_player_join_routine);
    }
}

} // namespace

extern "C" void options_row_draw_80093FF8(uint8_t* rdram, GameContext* ctx) { row_draw(rdram, ctx); }

extern "C" void options_screen_draw_80094180(uint8_t* rdram, GameContext* ctx) { screen_draw(rdram, ctx); }

extern "C" void race_options_apply_80094698(uint8_t* rdram, GameContext* ctx) { apply(rdram, ctx); }

extern "C" void options_screen_step_80099708(uint8_t* rdram, GameContext* ctx) {
    screen_step(rdram, ctx, (a_u32(ctx, reg::a0) & 0xFF) != 0);
}
