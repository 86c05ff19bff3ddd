#pragma once
// Natives of input and controls that the translated game code calls at its hook points: rumble
// and haptics of the race, analogue pedals, and the controller layout screen where the program's
// bindings stand in for the game's nine rows.
//
// Forms: game function void(rdram, context); result int32_t(rdram, context), non-zero "handled"
// making the calling routine return at once. Each line names the registers (and stack words as
// sp + offset) read and written; a native writes nothing unless its line says so. "Off" is what
// it does while the feature behind it is off. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// body_point_contact (the wall collision); s1 car, the wall normal at sp + 0xB0..0xB8: the frame's
// wall contact for the rumble feed (car_feeds.hpp `on_wall_contact`). Writes nothing.
void contact_rumble(uint8_t* rdram, ozarur::GameContext* context);
// car_control_step; a2 car record, a3 car setup record: light, crash, slide and wall feeds
// (`on_car_step`). Writes nothing.
void car_haptics_hook(uint8_t* rdram, ozarur::GameContext* context);
// player_pedals_update end; s0 car record, s1 car setup record: the analog amounts replace a full
// throttle (+0x734) and brake (+0x730) on A and B (`apply_analog_pedals`).
void analog_pedals_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Controller Setup screen, the program's binding editor (control_hooks.hpp) ---------------
// The screen's natives under the names its routines use; beside each, the name it has there.
// n rows (9 to 13), step s = min(avail / n, 17), avail 185 in a race (state word 0x8010C0D0 not
// 0) and 158 in the front end.
// setup_player_records_hook: the word at sp + 84 := the page's first player record.
void bindings_first_player_hook(uint8_t* rdram, ozarur::GameContext* context);
// setup_title_y_hook: a1 := (205 - n x s') / 2 + 6 in a race (s' = min(185 / n, 17)), 0 else.
void bindings_heading_y_hook(uint8_t* rdram, ozarur::GameContext* context);
// setup_name_table_hook: s6 := the row-name table less 36 x the text set, with rows of ours.
void bindings_labels_hook(uint8_t* rdram, ozarur::GameContext* context);
// controller_setup_draw: the binding glyphs, prompts and the SAVE / RESET / CANCEL row.
void bindings_panel_draw_hook(uint8_t* rdram, ozarur::GameContext* context);
// setup_player_number_hook: a3 += 2 while a race shows players 3 and 4.
void bindings_player_number_hook(uint8_t* rdram, ozarur::GameContext* context);
// setup_row_step_hook: s3 := 13 once s3 >= n; s2 += s - 17.
void bindings_row_step_hook(uint8_t* rdram, ozarur::GameContext* context);
// setup_rows_top_hook: s2 := the first row's y.
void bindings_rows_top_hook(uint8_t* rdram, ozarur::GameContext* context);
// controls_frame_hook, from the race loop: game memory to the input code, the fixed button
// layout at 0x80125A70, the game filter's frame.
void button_layout_update(uint8_t* rdram, ozarur::GameContext* context);
// controller_setup_frame: the screen's input; 1 (the routine's own handling is skipped).
int32_t controller_layout_input(uint8_t* rdram, ozarur::GameContext* context);
// controller_setup_enter: a2 := the one-descriptor object list, a3 := 1.
void controller_layout_setup(uint8_t* rdram, ozarur::GameContext* context);
// setup_frame_extent: a1 := (205 - n x s') / 2, a3 := a1 + n x s' + 35.
void controller_layout_view_fit(uint8_t* rdram, ozarur::GameContext* context);
// setup_exit_taken: v0 := 1 once after the screen was left in a race, else 0.
void layout_close_request_take(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"
