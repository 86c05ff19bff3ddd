#pragma once
// Natives of the race rules that the translated game code calls at its hook points.
//
// Every native runs on the game thread that reached the hook, with the registers and game
// memory live at that point. Three forms:
//   game function  void(rdram, context): its effects are the registers and memory it writes;
//   result         int32_t(rdram, context): a signed 32-bit result; "handled" (non-zero) makes
//                  the calling routine return at once (at entry: before it has touched the
//                  stack), "value" results are stored by the caller where each line says;
//   plain routine  any other signature, as the line gives it.
// Each line names the registers (or stack words, as sp + offset of the calling routine) it reads
// and writes. Unless a line says otherwise a native writes nothing; "off" describes what it does
// while the program's feature behind it is off (the only form built so far), where that is more
// than nothing.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Views: the game's two-view code extended to four views ---------------------------------

// viewport_setup entry; reads a0 (views requested). Notes whether views are laid out (a0 > 0);
// applies VESSIK_TEST_MANUAL (seat byte +0x20 of 0x800C2140 + 40 i), VESSIK_TEST_DEATHS (byte
// 0x800D5771) and VESSIK_TEST_CHECKPOINTS (byte 0x800D5779); half 0x8024F000 := player count
// (half 0x8010C3E2) capped at 2; word 0x802406B4 := word 0x802406B0.
void view_layout_begin_hook(uint8_t* rdram, ozarur::GameContext* context);
// viewport_setup exit. With view_split (byte 0x800E7D51) set after a fresh set-up, picks the
// quarters for three or four views (view_count, byte 0x800E7D39) or side by side for two with
// the split setting; then lays the views, viewport records and scissors out again on every call
// while that layout holds for the race.
void view_layout_extend_hook(uint8_t* rdram, ozarur::GameContext* context);
// instance_tree_hide / _show entry; rewrites a2 (view mask): bit 2 moves to bit 9, and both
// game views (a2 & 3 = 3) become 0x208. Idempotent.
void four_player_view_mask_hook(uint8_t* rdram, ozarur::GameContext* context);
// a0 low byte = view -> v0 = its instance mark bit: 0x20000 for view 2, else 0x100 << (view & 3).
void four_player_view_bit_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_draw; a2 = view -> s0 := (a2 & 1) x 2 (views 2 and 3 follow the links of 0 and 1).
void players4_sibling_link(uint8_t* rdram, ozarur::GameContext* context);
// track_draw; reads the view word at sp + 0x118 -> t7 := that view's hide bit (0x100, 0x200,
// 0x20000, 0x800 for views 0 to 3).
void players4_view_bit(uint8_t* rdram, ozarur::GameContext* context);
// view_draw's polygon loop; fp = polygon record, t7 = 1 << view. Unless the record is drawn at a
// depth (flag 0x2000 at +2) above 0x3FFF (s16 at +6), ORs 1 << (view & 1) into t7.
void players4_polygon_visibility(uint8_t* rdram, ozarur::GameContext* context);
// view_draw, after the viewport command's first word; t2..t5 = scissor x0, y0, x1, y1, s1 =
// viewport record. Snaps the corners to the screen's edges (x0 < 13 -> 0, x1 >= 308 -> 320,
// y0 <= 10 -> 0, y1 >= 230 -> 240), may move the viewport's y translation (half at s1 + 10) by up
// to 10 units so the view reaches the edge, notes a left or right anchor; writes t2..t5.
void players4_scissor(uint8_t* rdram, ozarur::GameContext* context);
// view_draw, after the scissor command; a1 = its address. After an anchored snap, replaces the
// command by a call of a 32-byte list in the ring 0x80CF0000..0x80D00000 that anchors the
// scissor to the window's edge.
void players4_scissor_command(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update entry; reads a1. Off: nothing.
void players4_view_extras(uint8_t* rdram, ozarur::GameContext* context);
// model_instance_add entry; the flags word at sp + 16: both 0x100 and 0x200 set -> OR 0x20800.
void players4_instance_flags_hook(uint8_t* rdram, ozarur::GameContext* context);
// sky_update; a0 += the four-player fade correction when the layout byte 0x800D1FA8 is below 5
// and the player count (half 0x8010C3E2) is 2 or more.
void players4_sky_fade_hook(uint8_t* rdram, ozarur::GameContext* context);
// frame_display_begin after viewport_setup; v0 = split flag, v1 = last command. Off: nothing
// (no divider list of a three- or four-player layout).
void four_player_divider_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_test mode (word 0x8010C0D0 = 3) of track_draw; s7 = instance, t1 = flags. Off: nothing.
void race_test_instance_hide(uint8_t* rdram, ozarur::GameContext* context);

// --- Zone and node records: one block of 130 records of 52 bytes ---------------------------
// The game's own area at 0x800D8FC0 holds 40 records. Each entry point puts the address of one
// zeroed block, taken once from the game-memory heap, into its register (the game's default
// stays when there is no heap).
void node_array_hook(uint8_t* rdram, ozarur::GameContext* context);           // t8 (prop_group_trigger)
void zone_buffer_reset_hook(uint8_t* rdram, ozarur::GameContext* context);    // a2 (track_objects_reset)
void zone_buffer_triggers_hook(uint8_t* rdram, ozarur::GameContext* context); // s6 (track_object_triggers_update)
void object_cell_table_hook(uint8_t* rdram, ozarur::GameContext* context);    // s3

// --- Cars: wheels, paint and rims ----------------------------------------------------------

// car_wheel_model_step, before the per-view mark; a2 = wheel, a3 = slot, t2 = car record.
// Off: nothing.
void wheel_display_list_patch_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_model_step; wheel x at sp + 0xCC, a2 = wheel, t2 = car record. Off: nothing.
void front_wheel_offset_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_model_step; f4 = wheel z, a2 = wheel, t2 = car record. Rear wheels (2, 3) of car
// model 18 (byte +0x7EA): f4 := -5.328125.
void rear_wheel_z_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_model_step; f0 = spin angle, a2 = wheel, a3 = slot, t2 = car record. f0 := slot
// +0x04 + clamp((race clock - slot +0x14) x spin rate (car +0x46C + 92 x wheel), +-2.5132742).
void wheel_spin_clamp_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_model_step; v0 = texture number, t1 = car record. Off: nothing.
void wheel_texture_override_hook(uint8_t* rdram, ozarur::GameContext* context);
// model_instance_draw; fp = display list. Off: nothing.
void model_draw_dl_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_paint_build after the grey ramps; style bytes A, B = low bytes of the words at sp + 0xD0
// and sp + 0xD4, palette address at sp + 0xA4: both 0 -> entries 33..63 greyed like the game's.
void second_ramp_grey_hook(uint8_t* rdram, ozarur::GameContext* context);
// scene_models_setup; v0 source, v1 destination, a0 source end of the paint table. With patched
// tables installed: v0 := the 8888 copy, v1 := the 5551 copy, a0 := v0 + 212 (53 colours).
// Off: nothing.
void paint_table_hook(uint8_t* rdram, ozarur::GameContext* context);
// Race set-up; remembers fp, the car being built. Off: nothing.
void rim_car_remember_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_build; s5, v1 = car, t9 = rim. Off: nothing.
void rim_choice_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_visual_state_set; car record word at sp + 0x3C, t9 = rim. Off: nothing.
void rim_choice_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// car_handling_setup; s1 row, s2 car record, t8 rim. Off: nothing.
void computer_car_rims_hook(uint8_t* rdram, ozarur::GameContext* context);
// The patched paint tables. `slot` is the context's register that holds the game's table
// (t6 in one caller, fp or t0 for the RGBA 5551 table); it gets the installed copy's address.
// Off: nothing (no patched table).
void use_patched_paint_table(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
void use_patched_paint_table_5551(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
// Car-setting store routines; a0 entry/profile, a1 car, a2 value, `component` 0..2 (the kind).
// Off: a2 unchanged.
void car_paint_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t component);
// Paint readers; `field_address` = the car's packed paint field, `field` 0..2, `v0` the
// register holding the colour read. Off: unchanged.
void car_paint_record_apply(uint8_t* rdram, ozarur::GameContext* context, uint32_t field_address,
                            int32_t field, int64_t* v0);
// race_hud_setup after a marker palette; palette address at v0 + 20. Off: nothing (no paint
// colour of a car is known).
void car_marker_colours_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_respawn after +0x738 = 2; a3 = car record. Off (stunt_first_gear): nothing.
void respawn_first_gear_hook(uint8_t* rdram, ozarur::GameContext* context);
// cars_respawn_pending; s0 = car record. Off: nothing.
void respawn_gear_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Race frame and race rules ----------------------------------------------------------------

// file_load / file_load_unpacked entry; a0 cartridge address, a1 destination. Handled (v0 =
// bytes copied) for an address of a registered replacement, which must be the length the size
// table gives for it: the model bank loader checks that length against the arena's free space
// before it asks, so a replacement never writes past the arena. Off: 0.
int32_t file_override_attach_rom(uint8_t* rdram, ozarur::GameContext* context);
// race_frame_step natives (explosive cars, time sprint, race record). Off: nothing.
void explosive_car_blew_up(uint8_t* rdram, ozarur::GameContext* context);
void time_sprint_tick(uint8_t* rdram, ozarur::GameContext* context);
void race_record_write(uint8_t* rdram, ozarur::GameContext* context);
// car_checkpoint_pass; a3 = gate sound. Handled: no sound in a time sprint. Off: 0.
int32_t time_sprint_checkpoint_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_checkpoint_pass; non-zero while a time sprint runs (no bonus). Off: 0.
int32_t time_sprint_active_hook(uint8_t* rdram, ozarur::GameContext* context);
// The register numbered `target` (t6 = 14, t7 = 15) := the checkpoint-difficulty setting less
// one when that is 1..6, else the game's signed byte 0x8010C211.
void checkpoint_difficulty_hook(uint8_t* rdram, ozarur::GameContext* context, int target);
// When the race mode word 0x8010C3E8 is 1 and byte 0x8010BC98 is non-zero, that byte := 2 when
// the option byte 0x800D5771 is 2 (no circuit setting yet), else 1. No register changes.
void circuit_option_hook(uint8_t* rdram, ozarur::GameContext* context);
// Crossbones widget; a0 = descriptor -> blink result (1 in the second half of each quarter
// second). Off (no car carries a charge): descriptor byte +0x1A := 0, result 0.
int32_t explosive_marker_blink(uint8_t* rdram, ozarur::GameContext* context);
// When the time limit was extended: time_over_flag (byte 0x800E7BCE) := 0.
void time_over_clear_hook(uint8_t* rdram, ozarur::GameContext* context);
// Words 0x800BFC50 and 0x800BFC54 := 0.
void race_object_hook_clear(uint8_t* rdram, ozarur::GameContext* context);
// car_respawn entry; a0 reason, a1 slot. Handled when a finished car (body a1 +0xEA = 1, +0x343
// = 0) leaves at its first respawn with the wreck-out rule (byte 0x8010BC98) on: body +0x343 :=
// 1, car +0x648 := 0, +0x71C := 1 and car_assets_load (0x8008C820) runs for the slot.
int32_t wreck_out_respawn_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_cameras_update natives (attract camera, look back, wreck glide); s0, s1, s3, s4, v0, v1,
// t3. Off: nothing.
void attract_camera_extend(uint8_t* rdram, ozarur::GameContext* context);
void attract_camera_skip(uint8_t* rdram, ozarur::GameContext* context);
void look_back_hook(uint8_t* rdram, ozarur::GameContext* context);
void wreck_glide_hook(uint8_t* rdram, ozarur::GameContext* context);
// computer_pace_update; with a = v0 + a1 of 14 or more, t9 -= 2a - 2 x (a mod 14), so the
// 14-entry table is read at a mod 14.
void circuit_track_wrap_hook(uint8_t* rdram, ozarur::GameContext* context);
// computer_pace_update; with drone_catch_up off f12 := f22, f2 := f24. Off (the setting's
// default, on): nothing.
void drone_catch_up_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_car_choice; s1 race entry, s2 racer. Off: nothing.
void npc_assign_opponents(uint8_t* rdram, ozarur::GameContext* context);
// Review screen: background tiles beyond the 4:3 area. Off (4:3 picture): nothing.
void review_background_widen(uint8_t* rdram, ozarur::GameContext* context);
// memory_layout_init end; the start-up patches: the car colour table is captured.
void boot_patches(uint8_t* rdram, ozarur::GameContext* context);
// game_loop's test-race driver. Off: nothing.
void test_race(uint8_t* rdram, ozarur::GameContext* context);

// --- Screen borders and frame memory --------------------------------------------------------

// Around frame_display_begin's border fills: border_x and border_y (halves 0x80023058,
// 0x8002305A) are kept and zeroed, then put back.
void border_zero_hook(uint8_t* rdram, ozarur::GameContext* context);
void border_restore_hook(uint8_t* rdram, ozarur::GameContext* context);
// main_thread_scheduler start-up: words 0x800D40B8 := 0x80250000, 0x800D4138 := 0x80290000.
void four_player_memory_setup(uint8_t* rdram, ozarur::GameContext* context);
// frame_display_begin: word 0x80022FE4 := the first of two 1 MB heap blocks (taken once) when
// word 0x80022FE0 is below 0x80290000, else the second; word 0x80022FDC := 0x80022FE0's + 0x18000;
// port presence bytes 0x8010C150 + p (port 0 always present).
void four_player_frame_setup(uint8_t* rdram, ozarur::GameContext* context);

// --- Player counts, seats and four-player HUD --------------------------------------------------

// game_state_step entry: in state 6 (word 0x8010C0D0) with more than two players, player_count
// (half 0x8010C3E2) and view_count (byte 0x800E7D39) := 2.
void results_player_count_hook(uint8_t* rdram, ozarur::GameContext* context);
// Off: nothing (no three- or four-player race to restore).
void four_player_counts_restore(uint8_t* rdram, ozarur::GameContext* context);
// Time-up test: v0 := 1 when every player beyond the second (player_count) has finished (body
// +0xEA of the seat's car), so with one or two players always 1.
void four_player_finish_check(uint8_t* rdram, ozarur::GameContext* context);
// race_start_step; views 2 and up. Off (two views at most): nothing.
void extra_views_start_hook(uint8_t* rdram, ozarur::GameContext* context);
// finish_place_panels_update; t4 = panel list. Result 1 (byte 0x800BF444 := byte 0x80240810 ^ 1)
// when t4 is 0 or the shown bytes 0x80240812/13 differ from the copies kept on the last call.
int32_t finish_panels_changed_hook(uint8_t* rdram, ozarur::GameContext* context);
// Pause; s6 = the pausing player. Off: nothing.
void pause_player_record(uint8_t* rdram, ozarur::GameContext* context);
// a0 = first descriptor. Off: nothing kept.
void players4_classify_widgets(uint8_t* rdram, ozarur::GameContext* context);
// v0 := the number of HUD records copied for players beyond the second: 0 with two views or fewer.
void players4_copy_widgets(uint8_t* rdram, ozarur::GameContext* context);
// race_hud_setup. Off (fewer than three players): nothing.
void players4_extra_hud_widgets(uint8_t* rdram, ozarur::GameContext* context);
// player_ports_assign; s0 port, s1 = 2 x port. Off: nothing.
void players4_start_on_port(uint8_t* rdram, ozarur::GameContext* context);
// Test switch that may finish a car. Off: nothing.
void players4_test_finish(uint8_t* rdram, ozarur::GameContext* context);
// Non-zero while a four-player test mode runs. Off: 0.
int32_t players4_test_mode_active(uint8_t* rdram, ozarur::GameContext* context);

// --- Circuits (the game's fixed length of 28 races while no circuit of the program is kept) ----

// Register t9 / v0 / t7: the game's tests against 28 races.
void circuit_last_race_hook(uint8_t* rdram, ozarur::GameContext* context);   // t9 >= 27 -> 27
void circuit_races_clamp_hook(uint8_t* rdram, ozarur::GameContext* context); // v0 > 27 -> 27
void circuit_races_done_hook(uint8_t* rdram, ozarur::GameContext* context);  // t7 >= 28 -> 28
void circuit_finished_length_hook(uint8_t* rdram, ozarur::GameContext* context);  // t9 >= 28 -> 28
void circuit_running_length_hook(uint8_t* rdram, ozarur::GameContext* context);   // v0 >= 28 -> 28
// s3 := max(races run of the current circuit (signed byte +2 of the record at word
// 0x800D3E40, 0 without one), 28).
void circuit_length_hook(uint8_t* rdram, ozarur::GameContext* context);
// The circuit record for three or four players: the register held profile + 1124 + 96 x count;
// it becomes the one-player record when word 0x800D3E40 already points there, else the two-
// player record. s7, t6, t3, a0 and t8 respectively.
void circuit_slot_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void circuit_slot_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void circuit_slot_hook_c(uint8_t* rdram, ozarur::GameContext* context);
void circuit_slot_hook_d(uint8_t* rdram, ozarur::GameContext* context);
void circuit_record_players_hook(uint8_t* rdram, ozarur::GameContext* context);
// Circuit bookkeeping of the program (s1, s2, t3, a0, t0..). Off: nothing.
void circuit_car_looks_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_finished_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_lock_flag_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_lock_hook(uint8_t* rdram, ozarur::GameContext* context);
void circuit_row_load_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Car select and track select (front-end overlay) ---------------------------------------

// s7 = player: players 0 and 1 on car 21 whose cursor row (car_row_list at 0x803CB3B8,
// cursor word 0x803C6990 + 4p) is of kind 2 or 3 -> byte 0x803CB3AC + p := 1.
void car21_paint_rows_hook(uint8_t* rdram, ozarur::GameContext* context);
// L or R alone turns into left or right on the car select: s7 = player, v0 = direction word.
// The trigger hook marks the player and adds 0x0200 (L) or 0x0100 (R) when no bit of 0x2F00 is
// set and exactly one of 0x0020, 0x0010 is; the focus hook then sets t9 := 1 and the row hook
// t7 := 0 (clearing the mark).
void game_filter_trigger_hook(uint8_t* rdram, ozarur::GameContext* context);
void game_filter_focus_hook(uint8_t* rdram, ozarur::GameContext* context);
void game_filter_row_hook(uint8_t* rdram, ozarur::GameContext* context);
// v0 low byte = the car shown. Off (no filter): nothing.
void game_filter_car_hook(uint8_t* rdram, ozarur::GameContext* context);
// Handled when the filter asks to rebuild the car select. Off: 0.
int32_t game_filter_frame_hook(uint8_t* rdram, ozarur::GameContext* context);
// Draws the filter panel. Off: nothing.
void game_filter_panel_hook(uint8_t* rdram, ozarur::GameContext* context);
// Track select: v0 = direction word. Restores a row saved before; L or R alone (of 0x2F30)
// saves track_select_row (word 0x803D05BC), moves it to the first row of id 0 (row ids at
// 0x803D05D8 + 4k, first 16) and adds 0x0200 (L) or 0x0100 (R) to v0.
void track_row_trigger_hook(uint8_t* rdram, ozarur::GameContext* context);
// Puts the saved row back (limited to track_select_row_count, word 0x803D05CC) and forgets it.
void track_row_restore_hook(uint8_t* rdram, ozarur::GameContext* context);
// Paint rows (third argument: the kind's old value / 0, 1, 2). Off: nothing.
void paint_value_save_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t value);
void paint_value_wrap_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t kind);
// Four players on the front end (a third and fourth player joining). Off: nothing / 0.
void players4_attract_opened(uint8_t* rdram, ozarur::GameContext* context);
int32_t players4_back_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t players4_confirm_hook(uint8_t* rdram, ozarur::GameContext* context);
void players4_name_digit_fix(uint8_t* rdram, ozarur::GameContext* context);
void players4_view_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::circuit {

// Circuit natives with the program's own circuit list. Off (no circuit kept, no review list):
// nothing; race_done's result (non-zero: keep the difficulty) is 0; review_choose leaves v0.
void race_car_looks(uint8_t* rdram, ozarur::GameContext* context);
int32_t race_done(uint8_t* rdram, ozarur::GameContext* context);
void review_advance(uint8_t* rdram, ozarur::GameContext* context);
void review_car_look(uint8_t* rdram, ozarur::GameContext* context);
void review_choose(uint8_t* rdram, ozarur::GameContext* context);
void review_first_choose(uint8_t* rdram, ozarur::GameContext* context);
void review_first_pic(uint8_t* rdram, ozarur::GameContext* context);
void review_next_pic(uint8_t* rdram, ozarur::GameContext* context);
void review(uint8_t* rdram, ozarur::GameContext* context);
void start(uint8_t* rdram, ozarur::GameContext* context);
void log_race_start(uint8_t* rdram, ozarur::GameContext* context);

} // namespace vessik::circuit

namespace vessik::race {

// Forgets what the natives keep between calls (view layout, edge flags, the fragment ring, the
// zone block and the frame blocks, the test switches read once). The program calls it whenever
// the game starts on fresh game memory.
void reset_game_natives();

// The split-screen and picture settings the view layout reads (their pages set them).
enum class SplitScreen : int32_t { top_bottom = 0, side_by_side = 1 };
enum class PictureShape : int32_t { original = 0, fill = 1, wide_16_9 = 2 };
void set_split_screen(SplitScreen split);
void set_picture_shape(PictureShape shape, int32_t window_width, int32_t window_height);

// Installs the game-memory copies of the 53-colour paint table (212 bytes each: RGBA 8888 words,
// and words holding their RGBA 5551 values) that the paint table natives point the game at;
// 0, 0 takes them out. Forgotten by reset_game_natives.
void install_patched_paint_tables(uint32_t rgba8888, uint32_t rgba5551);

} // namespace vessik::race
