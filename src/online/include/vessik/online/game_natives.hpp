#pragma once
// Natives of online play that the translated game code calls at its hook points. No online race
// runs yet: each behaves as it does offline.
//
// Forms: game function void(rdram, context) acting through registers and memory; result
// int32_t(rdram, context), a handled flag (non-zero: the calling routine returns at once, at
// entry before it has touched the stack) or a value the caller stores where its line says;
// plain routines as given. Each line names the registers read and written; a native writes
// nothing unless its line says so. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// car_wheel_model_step (plain): the per-view mark flag to use for a car record, its view byte and
// the game's flag. Offline: `flag`.
int32_t online_view_mark_hook(uint8_t* rdram, uint32_t car_record, int32_t view, int32_t flag);
// The view whose camera a marker faces, given car index xor 1 (plain). Offline: `value`.
int32_t online_marker_view_hook(uint8_t* rdram, int32_t value);
// race_cars_load's second shadow batch (plain): the polygon flags for a car. Offline: `flags`.
uint32_t marker_view_flags_hook(uint8_t* rdram, int32_t car_index, uint32_t flags);
// The race player shown in a view (plain). Offline: `view`.
int32_t online_break_hook(int32_t view);
// The race's player count given the game's (half 0x8010C3EC) (plain). Offline: `value`.
int32_t online_race_player_count_get(int32_t value);

// controller_thread after each read: non-zero while an online race drives the frames. Offline: 0.
int32_t online_race_driving(uint8_t* rdram, ozarur::GameContext* context);
// Network input over a car setup record: s3 (+4 buttons, +8..+11 stick and range) in
// player_inputs_update; a2 (+2, +6) in players_update. Offline: nothing.
void online_input_hook(uint8_t* rdram, ozarur::GameContext* context);
void online_input_hook_players_update(uint8_t* rdram, ozarur::GameContext* context);
// car_control_step; v0 = controller port, a3 = car setup record. Offline: nothing.
void online_port_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_object_frame after the effects byte 0x8011748C is stored. Offline: nothing.
void online_effects_hook(uint8_t* rdram, ozarur::GameContext* context);
// Circuit record of the online players at 0x80E15600 (circuit_ptr 0x800D3E40 and s7 / t8).
// Offline: nothing.
void online_circuit_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void online_circuit_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void online_circuit_record_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_cameras_update; s5 = player, s4 = the default car_setups entry (kept in s4). Offline:
// nothing.
void online_control_record(uint8_t* rdram, ozarur::GameContext* context);
// car_engine_sound_start entry; a0 = local player, s4 = car slot. Handled (no engine sound)
// when the slot or the player is above 1; online it maps the slot to a voice.
int32_t online_engine_sound_slot(uint8_t* rdram, ozarur::GameContext* context);
// Offline: nothing.
void online_frame_time_override(uint8_t* rdram, ozarur::GameContext* context);
void online_player_records_swap_in(uint8_t* rdram, ozarur::GameContext* context);
void online_player_records_swap_back(uint8_t* rdram, ozarur::GameContext* context);
void online_time_digits_copy(uint8_t* rdram, ozarur::GameContext* context);
void online_view_count_hook(uint8_t* rdram, ozarur::GameContext* context);
void online_widget_remap(uint8_t* rdram, ozarur::GameContext* context);
// Pause test: v0 := non-zero while an online race runs (0 offline).
void online_race_active(uint8_t* rdram, ozarur::GameContext* context);
// race_cameras_update; s0 = car slot, t2 = driver kind -> the driver kind, which the caller
// stores in t2 (online it also places remote cars' models).
int32_t online_remote_car_place(uint8_t* rdram, ozarur::GameContext* context);
// game_state_step state 5; a0 = buttons -> v0 := the buttons to use (a0 offline).
void online_start_buttons(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::online {

// Nested around the car sound routines: online, sound_player_count (s16 0x8024F000) is held at
// 1 and put back by the last release. Offline: nothing.
void hold_game_flag(uint8_t* rdram, ozarur::GameContext* context);
void release_game_flag(uint8_t* rdram, ozarur::GameContext* context);
// Car sounds of the remote players; a0 = car index for the clearing. Offline: nothing.
void remote_car_sounds(uint8_t* rdram, ozarur::GameContext* context);
void clear_remote_sound_words(uint8_t* rdram, ozarur::GameContext* context);
// car_sound_step (plain): the car record whose engine a player hears. Offline: `default_car`.
uint32_t engine_car_for_player(uint8_t* rdram, int32_t player, uint32_t default_car);
// The view number of a car: car_place_step (t6 = player record, t7 = its s8 +0x347) and
// car_wreck_sequence_step (a3 = car object record, view s8 at +0x347). The result is the view
// to use, which the callers put in t7 / use from then on. Offline: the view unchanged.
int32_t hook_car_lane(uint8_t* rdram, ozarur::GameContext* context);
int32_t hook_car_lane_wreck(uint8_t* rdram, ozarur::GameContext* context);
// game_loop's online frame; the end of an online race. Offline: nothing.
void frame(uint8_t* rdram, ozarur::GameContext* context);
void race_ended(uint8_t* rdram, ozarur::GameContext* context);

} // namespace vessik::online
