// Player counts and HUD of the three- and four-player races, and the front end's joining
// natives. With the game's own one or two players most of them have nothing to do.
#include <algorithm>

#include "natives_state.hpp"

using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

using namespace vessik::race;

extern "C" {

void results_player_count_hook(uint8_t* rdram, GameContext*) {
    if (int32_t(game_word(rdram, game_state_address)) == 6 && int16_t(game_half(rdram, player_count_address)) > 2) {
        game_half(rdram, player_count_address) = 2;
        game_byte(rdram, view_count_address) = 2;
    }
}

void four_player_counts_restore(uint8_t*, GameContext*) {}

void four_player_finish_check(uint8_t* rdram, GameContext* context) {
    int32_t players = std::min<int32_t>(int16_t(game_half(rdram, player_count_address)), 4);
    uint32_t finished = 1;
    for (int32_t player = 2; player < players; player++) {
        uint32_t slot = game_byte(rdram, seat_record_base + seat_record_size * uint32_t(player));
        if (slot >= 8 || game_byte(rdram, car_body_base + car_body_size * slot + 0xEA) == 0) {
            finished = 0;
        }
    }
    set_reg(context, reg::v0, finished);
}

void extra_views_start_hook(uint8_t*, GameContext*) {}

int32_t finish_panels_changed_hook(uint8_t* rdram, GameContext* context) {
    NativesState& state = natives_state();
    uint8_t shown[2] = {game_byte(rdram, 0x80240812), game_byte(rdram, 0x80240813)};
    if (reg_u32(context, reg::t4) != 0 && state.finish_panels_seen && shown[0] == state.finish_shown[0] &&
        shown[1] == state.finish_shown[1]) {
        return 0;
    }
    state.finish_panels_seen = true;
    state.finish_shown[0] = shown[0];
    state.finish_shown[1] = shown[1];
    // Makes the panel test that follows see a change, so the panels are built again.
    game_byte(rdram, 0x800BF444) = game_byte(rdram, 0x80240810) ^ 1;
    return 1;
}

void pause_player_record(uint8_t*, GameContext*) {}
void players4_classify_widgets(uint8_t*, GameContext*) {}
void players4_copy_widgets(uint8_t*, GameContext* context) { set_reg(context, reg::v0, 0); }
void players4_extra_hud_widgets(uint8_t*, GameContext*) {}
void players4_start_on_port(uint8_t*, GameContext*) {}
void players4_test_finish(uint8_t*, GameContext*) {}
int32_t players4_test_mode_active(uint8_t*, GameContext*) { return 0; }

void players4_attract_opened(uint8_t*, GameContext*) {}
int32_t players4_back_hook(uint8_t*, GameContext*) { return 0; }
int32_t players4_confirm_hook(uint8_t*, GameContext*) { return 0; }
void players4_name_digit_fix(uint8_t*, GameContext*) {}
void players4_view_hook(uint8_t*, GameContext*) {}

} // extern "C"
