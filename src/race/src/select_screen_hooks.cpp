// Car select and track select natives of the race rules (front-end overlay).
#include <algorithm>

#include "natives_state.hpp"

using ozarur::game_byte;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

using namespace vessik::race;

namespace {

constexpr uint32_t car_row_cursor = 0x803C6990;      // + 4p, s32
constexpr uint32_t car_row_count = 0x803CB3B0;       // s32
constexpr uint32_t car_row_list = 0x803CB3B8;        // + 4i, s32, 16 entries
constexpr uint32_t car_row_changeable = 0x803CB3AC;  // + p, u8
constexpr uint32_t car_select_car = 0x803CB362;      // + p, s8
constexpr uint32_t track_select_row = 0x803D05BC;    // s32
constexpr uint32_t track_select_row_count = 0x803D05CC;
constexpr uint32_t track_select_row_ids = 0x803D05D8;  // + 4k, s32

constexpr uint32_t button_l = 0x0020;
constexpr uint32_t button_r = 0x0010;
constexpr uint32_t direction_left = 0x0200;
constexpr uint32_t direction_right = 0x0100;

// The player of a car-select hook, when it is one of the two the car select shows.
std::optional<uint32_t> shown_player(GameContext* context) {
    uint32_t player = reg_u32(context, reg::s7);
    return player < 2 ? std::optional<uint32_t>(player) : std::nullopt;
}

// L or R alone (among the bits of `mask`) as the direction it stands for; 0 otherwise.
uint32_t trigger_direction(uint32_t word, uint32_t mask) {
    uint32_t held = word & mask;
    if (held == button_l) return direction_left;
    if (held == button_r) return direction_right;
    return 0;
}

} // namespace

extern "C" {

void car21_paint_rows_hook(uint8_t* rdram, GameContext* context) {
    auto player = shown_player(context);
    if (!player || int8_t(game_byte(rdram, car_select_car + *player)) != 21) {
        return;
    }
    int32_t cursor = int32_t(game_word(rdram, car_row_cursor + 4 * *player));
    int32_t count = std::min<int32_t>(int32_t(game_word(rdram, car_row_count)), 16);
    if (cursor < 0 || cursor >= count) {
        return;
    }
    int32_t kind = int32_t(game_word(rdram, car_row_list + 4 * uint32_t(cursor)));
    if (kind == 2 || kind == 3) {
        game_byte(rdram, car_row_changeable + *player) = 1;
    }
}

void game_filter_trigger_hook(uint8_t*, GameContext* context) {
    auto player = shown_player(context);
    if (!player) {
        return;
    }
    bool& marked = natives_state().trigger_marked[*player];
    uint32_t word = reg_u32(context, reg::v0);
    uint32_t direction = (word & 0x2F00) == 0 ? trigger_direction(word, button_l | button_r) : 0;
    marked = direction != 0;
    if (marked) {
        set_reg(context, reg::v0, word | direction);
    }
}

void game_filter_focus_hook(uint8_t*, GameContext* context) {
    auto player = shown_player(context);
    if (player && natives_state().trigger_marked[*player]) {
        set_reg(context, reg::t9, 1);
    }
}

void game_filter_row_hook(uint8_t*, GameContext* context) {
    auto player = shown_player(context);
    if (player && natives_state().trigger_marked[*player]) {
        natives_state().trigger_marked[*player] = false;
        set_reg(context, reg::t7, 0);
    }
}

void game_filter_car_hook(uint8_t*, GameContext*) {}
int32_t game_filter_frame_hook(uint8_t*, GameContext*) { return 0; }
void game_filter_panel_hook(uint8_t*, GameContext*) {}

void track_row_restore_hook(uint8_t* rdram, GameContext*) {
    NativesState& state = natives_state();
    if (!state.saved_track_row) {
        return;
    }
    int32_t count = int32_t(game_word(rdram, track_select_row_count));
    int32_t row = std::max(0, std::min(*state.saved_track_row, count - 1));
    game_word(rdram, track_select_row) = uint32_t(row);
    state.saved_track_row.reset();
}

void track_row_trigger_hook(uint8_t* rdram, GameContext* context) {
    track_row_restore_hook(rdram, context);
    uint32_t word = reg_u32(context, reg::v0);
    uint32_t direction = trigger_direction(word, 0x2F30);
    if (direction == 0) {
        return;
    }
    natives_state().saved_track_row = int32_t(game_word(rdram, track_select_row));
    for (uint32_t k = 0; k < 16; k++) {
        if (game_word(rdram, track_select_row_ids + 4 * k) == 0) {
            game_word(rdram, track_select_row) = k;
            break;
        }
    }
    set_reg(context, reg::v0, word | direction);
}

void paint_value_save_hook(uint8_t*, GameContext*, int32_t) {}
void paint_value_wrap_hook(uint8_t*, GameContext*, int32_t) {}

} // extern "C"
