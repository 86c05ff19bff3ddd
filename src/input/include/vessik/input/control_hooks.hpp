#pragma once
// The game's Controller Setup screen as the editor of the binding table, and the race loop's
// control hook. The game keeps drawing the screen's frames, titles and row names; these change
// the row list, draw each action's glyphs, replace the screen's input with rebinding, reset,
// save and cancel, and pin the game's own button layout. All run on the game's thread; the
// extern "C" natives in game_natives.hpp call them.
#include <cstdint>
#include <vector>

#include "ozarur/game_context.hpp"
#include "vessik/input/bindings.hpp"

namespace vessik::input {

// Race loop, every iteration: game memory to the input code, the fixed layout, the filter.
void controls_frame_hook(uint8_t* rdram);
// Screen set-up: rows, texts and name table, the one-descriptor object list in a2/a3, the
// snapshot for "CANCEL".
void controller_setup_enter(uint8_t* rdram, ozarur::GameContext* context);
// Every call of the screen routine in place of its own input handling; returns 1.
int32_t controller_setup_frame(uint8_t* rdram, ozarur::GameContext* context);
void setup_frame_extent(uint8_t* rdram, ozarur::GameContext* context);
// The pause routine's finished test: the exit flag, taken.
uint32_t setup_exit_taken();
void setup_name_table_hook(uint8_t* rdram, ozarur::GameContext* context);
void setup_player_records_hook(uint8_t* rdram, ozarur::GameContext* context);
void setup_player_number_hook(uint8_t* rdram, ozarur::GameContext* context);
void setup_title_y_hook(uint8_t* rdram, ozarur::GameContext* context);
void setup_rows_top_hook(uint8_t* rdram, ozarur::GameContext* context);
void setup_row_step_hook(uint8_t* rdram, ozarur::GameContext* context);
void controller_setup_draw(uint8_t* rdram, ozarur::GameContext* context);
// The wings natives: C-left held by a car driven by a player, while the race runs.
bool wings_button_held(uint8_t* rdram, int32_t car);

// The screen's rows: actions 0 to 8, then look back, wings, fire and drop as their options say.
std::vector<Action> build_setup_rows();
std::vector<Action> setup_rows();
// Forgets the texts, tables and choices placed in game memory (tests only: a new heap).
void reset_control_hooks_for_tests();

} // namespace vessik::input
