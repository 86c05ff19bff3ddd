#pragma once
// Natives of input and controls that the translated game code calls at its hook points: rumble
// and haptics of the race, analogue pedals, and the controller layout screen where the program's
// bindings stand in for the game's nine rows.
//
// Forms: game function void(rdram, context); result int32_t(rdram, context), non-zero "handled"
// making the calling routine return at once. Each line names the registers (and stack words as
// sp + offset) read and written; a native writes nothing unless its line says so. "Off" is what
// it does while the feature behind it is off (no host rumble or haptics, no binding rows of the
// program's own), the only form built so far. The layout hooks then reproduce the game's own
// screen: nine rows 17 units apart. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// body_point_contact; s1 car, the contact normal at sp + 0xB0..0xB8. Off: nothing.
void contact_rumble(uint8_t* rdram, ozarur::GameContext* context);
// car_control_step; a2 car record, a3 car setup record. Off: nothing.
void car_haptics_hook(uint8_t* rdram, ozarur::GameContext* context);
// player_pedals_update end; s0 car record, s1 car setup record. Off: nothing.
void analog_pedals_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Controller layout screen (n rows: 9 while the program lists none; step = min(limit / n, 17),
// limit 185 in a race (game_state, word 0x8010C0D0, non-zero) and 158 in the front end) ------
// The word at sp + 0x54 := the first column's set-up record, 0x800C2140 (0x800C2190 when a race
// shows the third and fourth players, which is off).
void bindings_first_player_hook(uint8_t* rdram, ozarur::GameContext* context);
// In a race: a1 := (205 - n x step) / 2 + 6.
void bindings_heading_y_hook(uint8_t* rdram, ozarur::GameContext* context);
// s6 = the row-label table. Off (no rows of the program's): nothing.
void bindings_labels_hook(uint8_t* rdram, ozarur::GameContext* context);
// Draws the program's binding rows. Off: nothing.
void bindings_panel_draw_hook(uint8_t* rdram, ozarur::GameContext* context);
// a3 = the column's player number. Off (two players shown): nothing.
void bindings_player_number_hook(uint8_t* rdram, ozarur::GameContext* context);
// After each row; s3 = rows drawn, s2 = y: s3 := 13 once s3 >= n (ends the loop); s2 += step - 17.
void bindings_row_step_hook(uint8_t* rdram, ozarur::GameContext* context);
// s2 := the first row's y: (205 - n x step) / 2 + 22 in a race, (205 - n x step - 47) / 2 + 46 in
// the front end.
void bindings_rows_top_hook(uint8_t* rdram, ozarur::GameContext* context);
// game_loop: the button layout table 0x80125A70 from the controls settings. Off: nothing.
void button_layout_update(uint8_t* rdram, ozarur::GameContext* context);
// The controller layout screen's frame, handled by the program's controls page. Off: 0 (the
// game's own screen runs).
int32_t controller_layout_input(uint8_t* rdram, ozarur::GameContext* context);
// Screen set-up; a2 = 0x800C1130. Off: nothing (the game's own object list).
void controller_layout_setup(uint8_t* rdram, ozarur::GameContext* context);
// Before player_views_setup in a race: h = n x step, a1 := (205 - h) / 2, a3 := h + a1 + 35.
void controller_layout_view_fit(uint8_t* rdram, ozarur::GameContext* context);
// Pause panel: v0 := 1 once after the controls page asked to close, else 0.
void layout_close_request_take(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"
