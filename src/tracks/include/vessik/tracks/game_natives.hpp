#pragma once
// Natives of the track conversion support and of the track select that the translated game
// code calls at its hook points.
//
// Forms: game function void(rdram, context) acting through registers and memory; result
// int32_t(rdram, context), non-zero "handled" making the calling routine return at once (at
// entry, before it has touched the stack); plain routines as given. Each line names the
// registers (and stack words as sp + offset) read and written; a native writes nothing unless
// its line says so. "Off" is what it does while the feature behind it is off (no added tracks,
// no scenery fill, draw distance 1.0, the game's own main menu and track list), the only form
// built so far. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Converted tracks in the race core ---------------------------------------------------------
// car_car_collision: non-zero in battle arenas of added tracks. Off: 0.
int32_t converted_track_no_wreck_hook(uint8_t* rdram, ozarur::GameContext* context);
// wheel_ground_probe: wheel smoothing on converted tracks (counts, the fallback floor: handled
// when it supplies one, the trace of t6, the surface map keyed by v1). Off: nothing / 0.
void smooth_probe_count_set(uint8_t* rdram, ozarur::GameContext* context);
int32_t smooth_probe_fallback(uint8_t* rdram, ozarur::GameContext* context);
void smooth_contact_trace(uint8_t* rdram, ozarur::GameContext* context);
void converted_surface_forget(uint8_t* rdram, ozarur::GameContext* context);
// engine_torque_step: the boost torques in f6 / f10. Off: unchanged.
void boost_torque_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void boost_torque_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// model_instance_draw: the level-of-detail distance 0x80117490. Off (full detail off, scale
// 1.0): nothing.
void lod_distance_hook(uint8_t* rdram, ozarur::GameContext* context);
// view_draw and track_draw: the scenery fill of far scenery (s0, f8, f24, v0 commands, fp,
// the instance being drawn). Off (draw distance 1.0): nothing; the matrix natives (instance and
// billboard matrices) are not handled.
void scenery_fill_perspective(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_projection_command(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_view_command(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_matrix_command(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_polygon_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_polygon_note(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_polygon_draw(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_view_end(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_tree_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_instance_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_pop(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_tree_end(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_lod_distance(uint8_t* rdram, ozarur::GameContext* context);
int32_t scenery_fill_instance_matrix(uint8_t* rdram, ozarur::GameContext* context);
int32_t scenery_fill_billboard_matrix(uint8_t* rdram, ozarur::GameContext* context);
// Instances [start, end) of the model-instance counter word 0x800FAE58. Off: nothing kept.
void scenery_fill_range_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_range_end(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update (zone mask record at the word sp + 0x5C), sky_update (t7, v1),
// car_watch_update (s0), car_wreck_sequence_step (f16), cars_respawn_blink_update (v0).
// Off (no added track): nothing.
void converted_track_zone(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_sky_height_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_stuck_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_wreck_wait_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_blink_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Race set-up and the race's widgets --------------------------------------------------------
// backdrop_build; v0 = race_track. Off: nothing.
void added_track_backdrop_hook(uint8_t* rdram, ozarur::GameContext* context);
// backdrop_build, per view: s7 := 0x7FFE (the sky polygons' depth).
void backdrop_depth_hook(uint8_t* rdram, ozarur::GameContext* context);
// backdrop_build; t8 = player_count -> 1 (2 for an added track without a clouds sky): the game's
// tracks get their backdrop at every player count.
void backdrop_enable_hook(uint8_t* rdram, ozarur::GameContext* context);
// Map fit: s6 (width) and s7 (depth) of 0 become 1.
void map_extent_guard(uint8_t* rdram, ozarur::GameContext* context);
// game_state_step race start: on track 29 (byte 0x8010C3F0) race_time_float (0x8010C204) :=
// 300.0.
void race_time_limit_hook(uint8_t* rdram, ozarur::GameContext* context);
// Map and radar widgets; s4 / a1 / t0 / t2 = the race's track number. Off: nothing.
void track_map_track_check(uint8_t* rdram, ozarur::GameContext* context);
void map_dot_track_check(uint8_t* rdram, ozarur::GameContext* context);
void radar_frame_track_check(uint8_t* rdram, ozarur::GameContext* context);
void radar_track_check(uint8_t* rdram, ozarur::GameContext* context);
// game_state_step race set-up; t7 = race_track. Off: nothing.
void added_track_number_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_load entry and the first race_start_step. Off: nothing.
void track_choice_hook(uint8_t* rdram, ozarur::GameContext* context);
// The track number in t8 (first entry point) or t6 (the other): 29 becomes 11 (an added track
// of kind 1 or 2 too).
void added_track_kind_hook(uint8_t* rdram, ozarur::GameContext* context);
void added_track_kind_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// car_model_winding_set: the track select's redirections (slots of kind 3). Off: nothing.
void track_select_patches_remove(uint8_t* rdram, ozarur::GameContext* context);
void track_select_patches_restore(uint8_t* rdram, ozarur::GameContext* context);

// --- Front end: main menu, track select, circuit view --------------------------------------------
// front_end_overlay_load after load_overlays: the menu labels "STUNT", "UNLOCKS", "GHOST RACE"
// and "BATTLE" at 0x80300D00, 0x80300D20, 0x80300D40, 0x80300D60, each with its address in the
// word 16 bytes after it; 1020 bytes from 0x80312C00 := 0xFF.
void overlay_menu_labels_hook(uint8_t* rdram, ozarur::GameContext* context);
// The program's main menu (s7, t0, t1, t2, t3, t7, t8, at, s0, s1). Off (the added modes and
// entries off): nothing, so the game's own menu runs.
void main_menu_count_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_frame_bottom_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_frame_height_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_line_text_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_line_text_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_confirm_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_wrap_down_hook(uint8_t* rdram, ozarur::GameContext* context);
void main_menu_wrap_up_hook(uint8_t* rdram, ozarur::GameContext* context);
// Circuit view (a0 / t8). Off: nothing (the game's own track models).
void circuit_view_model_stream_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_view_models_reset_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_view_track_count_hook(uint8_t* rdram, ozarur::GameContext* context);
// collectible_count entry; a0 player, a1 result byte, a2 part. For current_track (byte
// 0x8010C3F0; 0xF9..0xFE count as 12..17) of 12 or more: the byte at a1 := 0 (no progress kept),
// handled; below 12: 0.
int32_t collectible_count_takeover(uint8_t* rdram, ozarur::GameContext* context);
// Track select row rules of the added rows and modes. Off: 0 (the game's own rules).
int32_t added_row_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t deaths_row_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t mode_rows_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t row9_hook(uint8_t* rdram, ozarur::GameContext* context);
// a2 = track, t0 = 11 (the arena value): for track 29, unless the highlighted row's id (word
// 0x803D05D8 + 4 x track_select_row) is 10, t0 := 29, so track 11's row rule applies to it.
void arena_rule_hook(uint8_t* rdram, ozarur::GameContext* context);
// Before player 1's / player 2's profile track byte is written; a2 = track, t7 = old byte: for
// tracks above 11 the old byte is kept (t9 := t7 / t6 := t7).
void profile_track_hook(uint8_t* rdram, ozarur::GameContext* context);
void profile_track2_hook(uint8_t* rdram, ozarur::GameContext* context);
// Records screen set-up. Off: nothing.
void records_screen_open_hook(uint8_t* rdram, ozarur::GameContext* context);
// Down move; a0 = row count, v0 = first visible row: with four rows or fewer a0 := v0 + 4.
void row_window_hook(uint8_t* rdram, ozarur::GameContext* context);
// Track settings panel labels and values of the battle, explosive and time-sprint modes
// (s0/a3/s1/s2/s5). Off: nothing / 0.
void settings_battle_label_hook(uint8_t* rdram, ozarur::GameContext* context);
void settings_battle_label_hook_b(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_battle_row_label_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_battle_row_label_hook_b(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_battle_row_value_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_battle_time_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_explosive_value_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t settings_time_sprint_value_hook(uint8_t* rdram, ozarur::GameContext* context);
// s5 := current_track for tracks 25 to 37 (s5 keeps 11 otherwise).
void settings_fixed_track_hook(uint8_t* rdram, ozarur::GameContext* context);
// t0 = the y of the row just drawn (188, 199, ...): 221 once (t0 - 188) / 11 + 1 reaches
// track_select_row_count - track_select_row_top (words 0x803D05CC, 0x803D05C4).
void settings_list_end_hook(uint8_t* rdram, ozarur::GameContext* context);
// a2 = a row object's list position: a1 := 1 at or beyond track_select_row_count.
void settings_row_hidden_hook(uint8_t* rdram, ozarur::GameContext* context);
// t9 := 11 for current tracks 25 to 29; t8 := 11 for 25 to 37.
void settings_slider7_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
void settings_slider8_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
// t4 / t0 of 29 become 0.
void settings_track29_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void settings_track29_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// t4 = a track: 30 to 37 become 0.
void settings_track_class_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_available entry. Off: 0 (the game decides which of its tracks are available).
int32_t track_available_hook(uint8_t* rdram, ozarur::GameContext* context);
// Track select carousel of the program's track list (t7, a0, a1, a2). Off: nothing.
void track_card_draw_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_layout_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_model_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_order_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_slot_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_sync_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_card_two_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_select_restore_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t track_select_takeover(uint8_t* rdram, ozarur::GameContext* context);
void track_variant_note_hook(uint8_t* rdram, ozarur::GameContext* context);
void track_wrap_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik {
// stunt_box_update; a1 = byte 0x8010C200. Off: unchanged.
void pellix_host_track_flag(uint8_t* rdram, ozarur::GameContext* context);
// Smoothed floors (v0 polygon flags) and the smoothing log. Off: nothing.
void smooth_ground_probe(uint8_t* rdram, ozarur::GameContext* context);
void smooth_log_contact(uint8_t* rdram, ozarur::GameContext* context);
// route_network_load: route and lane data, the race's time model. Off: nothing.
void route_network_loaded(uint8_t* rdram, ozarur::GameContext* context);
void race_time_model(uint8_t* rdram, ozarur::GameContext* context);
// car_route_position_find; t7 = route path: handled for a flagged branch of an added arena.
// Off: 0.
int32_t keep_arena_branch(uint8_t* rdram, ozarur::GameContext* context);
// car_respawn of added arenas (t0, t9, a2, a3, the frame at sp + 0x1A8 / 0x1B0). Off: nothing.
void arena_respawn_advance(uint8_t* rdram, ozarur::GameContext* context);
void battle_start_point(uint8_t* rdram, ozarur::GameContext* context);
void battle_respawn_point(uint8_t* rdram, ozarur::GameContext* context);
void battle_test_switches(uint8_t* rdram, ozarur::GameContext* context);
// race_track_memory_plan entry: installs an added track. Off: nothing.
void install_added_track(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik

namespace vessik::converted_track {
// car physics on converted tracks: a0 car, f0, f6 (accel); s0 car, f10 / f8 (surface drag).
// Off: unchanged.
void accel_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_drag_hook_1(uint8_t* rdram, ozarur::GameContext* context);
void surface_drag_hook_2(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::converted_track

namespace vessik::scenery_fill {
void on_viewport_camera(uint8_t* rdram, ozarur::GameContext* context);  // view_draw entry; off: nothing
}

namespace vessik::track_mod {
// spine_crossing_find (lane false) / lane_crossing_find (lane true) entry; a0 gate, a1 lane.
// Handled with v0 := a crossing of a custom track. Off: 0.
int32_t on_checkpoint_crossing(uint8_t* rdram, ozarur::GameContext* context, bool lane);
}

namespace vessik::trackpellix {
// The gravity value at game address `gravity` (plain). Off: unchanged.
void apply_gravity(uint8_t* rdram, uint32_t gravity);
}

namespace vessik::track_select {
// circuit_state_build's race list; the track select's state file. Off: nothing.
void circuit_tracks(uint8_t* rdram, ozarur::GameContext* context);
void on_track_select(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::track_select
