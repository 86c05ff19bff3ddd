// Front-end natives of the track select. The program's track list, main-menu entries and added
// modes are off, so the game's own menus run; the rules that keep the game's own tracks 25 to 37
// within the track select's tables and the profile's 4-bit track field hold as they are.
#include <algorithm>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/tracks/game_natives.hpp"

using ozarur::game_byte;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t current_track = 0x8010C3F0;  // byte
constexpr uint32_t track_select_row = 0x803D05BC;
constexpr uint32_t track_select_row_top = 0x803D05C4;
constexpr uint32_t track_select_row_count = 0x803D05CC;
constexpr uint32_t track_select_row_ids = 0x803D05D8;

int32_t reg_s32(const GameContext* context, int r) { return int32_t(context->gpr[r]); }
void set_reg(GameContext* context, int r, int32_t value) { ozarur::set_gpr32(*context, r, uint32_t(value)); }
int32_t game_s32(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

// A register holding a track number in [low, high] becomes `value`.
void replace_track(GameContext* context, int r, int32_t low, int32_t high, int32_t value) {
    int32_t track = reg_s32(context, r);
    if (track >= low && track <= high) set_reg(context, r, value);
}

} // namespace

extern "C" {

void overlay_menu_labels_hook(uint8_t* rdram, GameContext*) {
    struct Label { uint32_t address; const char* text; };
    for (const Label& label : {Label{0x80300D00, "STUNT"}, Label{0x80300D20, "UNLOCKS"},
                               Label{0x80300D40, "GHOST RACE"}, Label{0x80300D60, "BATTLE"}}) {
        ozarur::copy_to_game(rdram, label.address, label.text, uint32_t(std::strlen(label.text)) + 1);
        game_word(rdram, label.address + 16) = label.address;
    }
    for (uint32_t i = 0; i < 1020; i++) {
        game_byte(rdram, 0x80312C00 + i) = 0xFF;
    }
}

void main_menu_count_hook(uint8_t*, GameContext*) {}
void main_menu_frame_bottom_hook(uint8_t*, GameContext*) {}
void main_menu_frame_height_hook(uint8_t*, GameContext*) {}
void main_menu_line_text_hook(uint8_t*, GameContext*) {}
void main_menu_line_text_hook_b(uint8_t*, GameContext*) {}
void main_menu_confirm_hook(uint8_t*, GameContext*) {}
void main_menu_wrap_down_hook(uint8_t*, GameContext*) {}
void main_menu_wrap_up_hook(uint8_t*, GameContext*) {}
void circuit_view_model_stream_hook(uint8_t*, GameContext*) {}
void circuit_view_models_reset_hook(uint8_t*, GameContext*) {}
void circuit_view_track_count_hook(uint8_t*, GameContext*) {}

int32_t collectible_count_takeover(uint8_t* rdram, GameContext* context) {
    uint32_t track = game_byte(rdram, current_track);
    if (track >= 0xF9 && track <= 0xFE) {
        track = 12 + (track - 0xF9);
    }
    if (track < 12) {
        return 0;
    }
    // No progress of added tracks is kept: nothing found there.
    game_byte(rdram, uint32_t(context->gpr[reg::a1])) = 0;
    return 1;
}

int32_t added_row_hook(uint8_t*, GameContext*) { return 0; }
int32_t deaths_row_hook(uint8_t*, GameContext*) { return 0; }
int32_t mode_rows_hook(uint8_t*, GameContext*) { return 0; }
int32_t row9_hook(uint8_t*, GameContext*) { return 0; }

void arena_rule_hook(uint8_t* rdram, GameContext* context) {
    int32_t track = reg_s32(context, reg::a2);
    if (track != 29) {
        return;
    }
    uint32_t row = game_word(rdram, track_select_row);
    if (game_s32(rdram, track_select_row_ids + 4 * row) != 10) {
        set_reg(context, reg::t0, track);
    }
}

// The profile keeps the track in four bits: tracks above 11 leave the old byte.
void profile_track_hook(uint8_t*, GameContext* context) {
    if (reg_s32(context, reg::a2) > 11) context->gpr[reg::t9] = context->gpr[reg::t7];
}
void profile_track2_hook(uint8_t*, GameContext* context) {
    if (reg_s32(context, reg::a2) > 11) context->gpr[reg::t6] = context->gpr[reg::t7];
}

void records_screen_open_hook(uint8_t*, GameContext*) {}

void row_window_hook(uint8_t*, GameContext* context) {
    if (reg_s32(context, reg::a0) <= 4) {
        set_reg(context, reg::a0, reg_s32(context, reg::v0) + 4);
    }
}

void settings_battle_label_hook(uint8_t*, GameContext*) {}
void settings_battle_label_hook_b(uint8_t*, GameContext*) {}
int32_t settings_battle_row_label_hook(uint8_t*, GameContext*) { return 0; }
int32_t settings_battle_row_label_hook_b(uint8_t*, GameContext*) { return 0; }
int32_t settings_battle_row_value_hook(uint8_t*, GameContext*) { return 0; }
int32_t settings_battle_time_hook(uint8_t*, GameContext*) { return 0; }
int32_t settings_explosive_value_hook(uint8_t*, GameContext*) { return 0; }
int32_t settings_time_sprint_value_hook(uint8_t*, GameContext*) { return 0; }

void settings_fixed_track_hook(uint8_t* rdram, GameContext* context) {
    int32_t track = game_byte(rdram, current_track);
    if (track >= 25 && track <= 37) set_reg(context, reg::s5, track);
}

void settings_list_end_hook(uint8_t* rdram, GameContext* context) {
    int32_t rows_drawn = (reg_s32(context, reg::t0) - 188) / 11 + 1;
    if (rows_drawn >= game_s32(rdram, track_select_row_count) - game_s32(rdram, track_select_row_top)) {
        set_reg(context, reg::t0, 221);
    }
}

void settings_row_hidden_hook(uint8_t* rdram, GameContext* context) {
    if (reg_s32(context, reg::a2) >= game_s32(rdram, track_select_row_count)) set_reg(context, reg::a1, 1);
}

void settings_slider7_hide_hook(uint8_t*, GameContext* context) { replace_track(context, reg::t9, 25, 29, 11); }
void settings_slider8_hide_hook(uint8_t*, GameContext* context) { replace_track(context, reg::t8, 25, 37, 11); }
void settings_track29_hook_a(uint8_t*, GameContext* context) { replace_track(context, reg::t4, 29, 29, 0); }
void settings_track29_hook_b(uint8_t*, GameContext* context) { replace_track(context, reg::t0, 29, 29, 0); }
void settings_track_class_hook(uint8_t*, GameContext* context) { replace_track(context, reg::t4, 30, 37, 0); }

int32_t track_available_hook(uint8_t*, GameContext*) { return 0; }
void track_card_draw_hook(uint8_t*, GameContext*) {}
void track_card_layout_hook(uint8_t*, GameContext*) {}
void track_card_model_hook(uint8_t*, GameContext*) {}
void track_card_order_hook(uint8_t*, GameContext*) {}
void track_card_slot_hook(uint8_t*, GameContext*) {}
void track_card_sync_hook(uint8_t*, GameContext*) {}
void track_card_two_hook(uint8_t*, GameContext*) {}
void track_select_restore_hook(uint8_t*, GameContext*) {}
int32_t track_select_takeover(uint8_t*, GameContext*) { return 0; }
void track_variant_note_hook(uint8_t*, GameContext*) {}
void track_wrap_hook(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik::track_select {
void circuit_tracks(uint8_t*, GameContext*) {}
void on_track_select(uint8_t*, GameContext*) {}
} // namespace vessik::track_select
