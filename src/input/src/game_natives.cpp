// Input natives: the controller layout screen's geometry for the program's binding rows (none
// yet, so the game's nine), and the race's rumble and pedal hooks, off.
#include <algorithm>

#include "ozarur/game_memory.hpp"
#include "vessik/input/game_natives.hpp"

using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr int32_t game_rows = 9;
constexpr int32_t row_spacing = 17;

bool in_race(uint8_t* rdram) { return game_word(rdram, 0x8010C0D0) != 0; }

// The program's binding rows; the game's nine while it lists none.
int32_t layout_rows() { return game_rows; }

int32_t row_step(bool race) { return std::min((race ? 185 : 158) / layout_rows(), row_spacing); }

void set_reg(GameContext* context, int r, int32_t value) { ozarur::set_gpr32(*context, r, uint32_t(value)); }

} // namespace

extern "C" {

void contact_rumble(uint8_t*, GameContext*) {}
void car_haptics_hook(uint8_t*, GameContext*) {}
void analog_pedals_hook(uint8_t*, GameContext*) {}

void bindings_first_player_hook(uint8_t* rdram, GameContext* context) {
    game_word(rdram, uint32_t(context->gpr[reg::sp]) + 0x54) = 0x800C2140;
}

void bindings_heading_y_hook(uint8_t* rdram, GameContext* context) {
    if (in_race(rdram)) {
        set_reg(context, reg::a1, (205 - layout_rows() * row_step(true)) / 2 + 6);
    }
}

void bindings_labels_hook(uint8_t*, GameContext*) {}
void bindings_panel_draw_hook(uint8_t*, GameContext*) {}
void bindings_player_number_hook(uint8_t*, GameContext*) {}

void bindings_row_step_hook(uint8_t* rdram, GameContext* context) {
    if (int32_t(context->gpr[reg::s3]) >= layout_rows()) {
        set_reg(context, reg::s3, 13);
    }
    set_reg(context, reg::s2, int32_t(context->gpr[reg::s2]) + row_step(in_race(rdram)) - row_spacing);
}

void bindings_rows_top_hook(uint8_t* rdram, GameContext* context) {
    bool race = in_race(rdram);
    int32_t rows_height = layout_rows() * row_step(race);
    set_reg(context, reg::s2, race ? (205 - rows_height) / 2 + 22 : (205 - rows_height - 47) / 2 + 46);
}

void button_layout_update(uint8_t*, GameContext*) {}
int32_t controller_layout_input(uint8_t*, GameContext*) { return 0; }
void controller_layout_setup(uint8_t*, GameContext*) {}

void controller_layout_view_fit(uint8_t*, GameContext* context) {
    int32_t height = layout_rows() * std::min(185 / layout_rows(), row_spacing);
    int32_t top = (205 - height) / 2;
    set_reg(context, reg::a1, top);
    set_reg(context, reg::a3, height + top + 35);
}

void layout_close_request_take(uint8_t*, GameContext* context) { set_reg(context, reg::v0, 0); }

} // extern "C"
