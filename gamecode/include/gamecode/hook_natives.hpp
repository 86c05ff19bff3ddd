#pragma once
// The program's natives that translated routines call at their hook points, declared here as
// the program's subsystems define them (they link through vessik_game_natives). Each runs with
// the registers and game memory live at its hook; a result form's non-zero value means handled.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Race rules ---------------------------------------------------------------------------------------
// instance_tree_hide / _show entry: rewrites the view mask in a2 (bit 2 to bit 9; both game views
// to 0x208). Idempotent.
void four_player_view_mask_hook(uint8_t* rdram, ozarur::GameContext* context);

// a0 low byte = view -> v0 = its instance mark bit (0x20000 for view 2, else 0x100 << view).
void four_player_view_bit_hook(uint8_t* rdram, ozarur::GameContext* context);
// viewport_setup entry (a0 = views requested) and exit (after view_split): the layouts of three
// and four views and of two side by side.
void view_layout_begin_hook(uint8_t* rdram, ozarur::GameContext* context);
void view_layout_extend_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_model_step: a2 = wheel, a3 = slot, t2 = car record throughout; the front offset reads
// and may change the wheel x at sp + 0xCC, the rear z hook f4, the spin clamp f0 (the new spin
// angle), the texture override v0 (the texture number, t1 = car record).
void wheel_display_list_patch_hook(uint8_t* rdram, ozarur::GameContext* context);
void front_wheel_offset_hook(uint8_t* rdram, ozarur::GameContext* context);
void rear_wheel_z_hook(uint8_t* rdram, ozarur::GameContext* context);
void wheel_spin_clamp_hook(uint8_t* rdram, ozarur::GameContext* context);
void wheel_texture_override_hook(uint8_t* rdram, ozarur::GameContext* context);
// prop_group_trigger: t8 = the game's node array, replaced by the program's 130-record block.
void node_array_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Online play ----------------------------------------------------------------------------------
// car_wheel_model_step (plain): the per-view mark flag to use.
int32_t online_view_mark_hook(uint8_t* rdram, uint32_t car_record, int32_t view, int32_t flag);
// opponent_marker_step (plain): the view whose camera the marker faces, given car index xor 1.
int32_t online_marker_view_hook(uint8_t* rdram, int32_t value);

// --- Car registry -------------------------------------------------------------------------------------
// block_bitmap_mark entry; a0 = start address. Handled for a range in the car data records, which
// the registry stores itself.
int32_t car_store_save_hook(uint8_t* rdram, ozarur::GameContext* context);
// brake_light_step entry; a0 slot, a1 enable. Handled for converted cars that draw their own lights.
int32_t car_brake_light_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Moving objects and added cars ------------------------------------------------------------------
// The end of every car_shadow_step; no register inputs.
void car_shadow_polygon_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_physics_driver: the moving-object slot reset (a0 car), the contacts and the carry (s0 car).
void mover_object_slot_reset(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_contacts(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_carry(uint8_t* rdram, ozarur::GameContext* context);
// car_car_collision, first: a1, a2 = the two cars (the battle mode records the contact).
void battle_hit_record(uint8_t* rdram, ozarur::GameContext* context);
// car_physics_driver: Brimlow's four handling stages and the wings add-on's height (s0 car).
void brimlow_physics_stage_1(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_2(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_3(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_4(uint8_t* rdram, ozarur::GameContext* context);
void wings_height_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Collision extensions of added tracks (node 0's extension bits; 0 on the game's tracks) ----
// cell_list_expand entry (a0 n, a1 output, a2 list, t0 hint): handled for plain u16 lists, with
// v0, a0, a1 and a2 left as the game's loop leaves them.
int32_t collision_ext_list_expand(uint8_t* rdram, ozarur::GameContext* context);
// collision_tree_descend after the midpoints: a0 node, t4 / t7 mid x / z (may be replaced).
void collision_ext_midpoints(uint8_t* rdram, ozarur::GameContext* context);
// Probes before the cell query: t0 point; a1, a2 cell x, z (may be replaced).
void collision_ext_cell_coords(uint8_t* rdram, ozarur::GameContext* context);
// ground_probe after the list offset: v0 leaf, t8 quadrant, v1 offset (may be replaced).
void collision_ext_list_offset_probe(uint8_t* rdram, ozarur::GameContext* context);
// The probes' polygon index arrays: the register `slot` holding exactly sp + the probe's offset
// becomes the probe's 512-byte block.
void records_redirect_slot_ground_probe(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
void records_redirect_slot_wheel_probe(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);  // sp + 164
void records_redirect_slot_body_point(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);   // sp + 244
// wheel_ground_probe (offset in a3) and body_point_contact (offset in v1) after the list offset;
// v0 leaf, t8 quadrant.
void collision_ext_list_offset_wheel(uint8_t* rdram, ozarur::GameContext* context);
void collision_ext_list_offset_body(uint8_t* rdram, ozarur::GameContext* context);
// camera_collision_sweep: the cell coordinates in a1, a2 (may become the floor of the step's end
// at sp + 0xCC, sp + 0xD4); the list offset in v1 (v0 leaf, t8 quadrant; may be widened); the
// index buffer at sp + 0x108 in a1 before the decode and in s5 before each entry is read (becomes
// the sweep's 512-byte block).
void extended_collision_coordinate_hook(uint8_t* rdram, ozarur::GameContext* context);
void extended_collision_list_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_redirect_slot_camera_list(uint8_t* rdram, ozarur::GameContext* context);
void records_redirect_slot_camera_entry(uint8_t* rdram, ozarur::GameContext* context);

// --- Wheel and body-point contacts --------------------------------------------------------------
// car_wheel_contacts: begin (a0 car), after each wheel probe (s1 car, s3 wheel), end (s1 car).
void brimlow_contacts_begin(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_contacts_end(uint8_t* rdram, ozarur::GameContext* context);
// body_point_contact entry (a0 car, sp + 16 index): handled for Brimlow cars.
int32_t brimlow_body_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
// body_point_contact on a contact: s1 car, the contact normal at sp + 0xB0..0xB8.
void contact_rumble(uint8_t* rdram, ozarur::GameContext* context);
void contact_mark(uint8_t* rdram, ozarur::GameContext* context);
// Both probes after the list expansion: a0 car, a2 the list, t1 its length (may shrink).
void ghost_polygon_filter(uint8_t* rdram, ozarur::GameContext* context);
// wheel_ground_probe: the list length (a0); a found floor (a0 car, s2 polygon); no floor: the
// fallback (handled when it supplies s2, s0 local point, s3 frame), the in-air flag (a0 car, a1
// wheel) and the forgets (v1 = the contact-kind address); the material in t6 (trace, custom
// surfaces, which may replace it, v1 = the contact-kind address); the kind in v1 (the cheat may
// clear it).
void smooth_probe_count_set(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_slot_remember(uint8_t* rdram, ozarur::GameContext* context);
int32_t smooth_probe_fallback(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_wheel_air_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_surface_forget(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_forget(uint8_t* rdram, ozarur::GameContext* context);
void smooth_contact_trace(uint8_t* rdram, ozarur::GameContext* context);
void custom_surface_material(uint8_t* rdram, ozarur::GameContext* context);
void cheat_surface_kind_filter(uint8_t* rdram, ozarur::GameContext* context);
// car_object_contacts: the car (s3) with its collision_enabled in t9, the other car of a pair
// (s2) with its car_active in t0; either may be set to 0 for a car kept out of contacts.
void ghost_contact_filter_self(uint8_t* rdram, ozarur::GameContext* context);
void ghost_contact_filter_other(uint8_t* rdram, ozarur::GameContext* context);
// car_mover_contacts: the movers' reach in f24 and box height in f20 (may be replaced).
void corvane_mover_sizes(uint8_t* rdram, ozarur::GameContext* context);

// --- Computer drivers and path movers ------------------------------------------------------------
// drone_drive entry, a0 car: handled for a ghost replaying a recording, then for a car the battle
// mode drives itself.
int32_t ghost_car_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t battle_drone_hook(uint8_t* rdram, ozarur::GameContext* context);
// drone_target_adjust's traffic scan, each car: v1 = its car_index, s7 = the own player index; sets
// v1 = s7 for a ghost car (skipped like the own car).
void ghost_traffic_skip_hook(uint8_t* rdram, ozarur::GameContext* context);
// drone_target_adjust after the scan: may lower the traffic factor, the f32 at sp + 0x134.
void corvane_obstacle_hook(uint8_t* rdram, ozarur::GameContext* context);
// path_movers_step entry, f12 = frame time: handled when the first game's buses are moved instead.
int32_t corvane_bus_step(uint8_t* rdram, ozarur::GameContext* context);

// --- HUD layout ---------------------------------------------------------------------------------------
// object_slot_alloc after the slot is filled; v1 = slot index.
void object_slot_native_reset(uint8_t* rdram, ozarur::GameContext* context);
// The HUD-element tagging flag put aside and back around the records panel's list.
void hud_tag_suspend_hook(uint8_t* rdram, ozarur::GameContext* context);
void hud_tag_resume_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_image_resolve; v0 = image record (0 none), descriptor at the word sp + 0x20. May change
// v0 and the descriptor's image_handle.
void hud_image_pick_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_list_create after each object_create_b; v0 = descriptor, s0 = list entry.
void hud_element_info_hook(uint8_t* rdram, ozarur::GameContext* context);
// text_draw entry; a0 x, a1 y, a2 text. May change a0 and a1 and append to the display list.
void hud_text_place_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Progress and records -----------------------------------------------------------------------------
// object_list_create entry; a2 list, a3 count. May change both.
void unlock_shop_list_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_list_build: first, last, and with the running base time in f20 (may change f20).
void records_enter_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_leave_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_base_time_hook(uint8_t* rdram, ozarur::GameContext* context);
// item_bits_all_found / item_bit_set entry; a0 item, a1 player. Handled (v0 set for the query)
// for added tracks.
int32_t track_item_query_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t track_item_record_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Other games' content -----------------------------------------------------------------------------
// model_lookup entry; a0 name. May change a0.
void corvane_model_name_alias_hook(uint8_t* rdram, ozarur::GameContext* context);
// text_style_set: at entry with a0 = style id, and as it returns (may change text_colors).
void pellix_menu_style_note(uint8_t* rdram, ozarur::GameContext* context);
void pellix_menu_style_pulse(uint8_t* rdram, ozarur::GameContext* context);
// stunt_box_update; a0 descriptor, a1 hide value. May set a1 to 1.
void stunt_box_hide_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Sound ------------------------------------------------------------------------------------------
// engine_params_store entry; a0 speed, a1 load, a2 player. No result.
void engine_player_update_hook(uint8_t* rdram, ozarur::GameContext* context);
// sound_effect_play entry, in this order after the UFO horn; a0 = request code. Handled (v0 set)
// when the announcer or the sequel's menu sound stands in for the request.
int32_t play_announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t play_pellix_menu_sound(uint8_t* rdram, ozarur::GameContext* context);
// engine_sound_start_car after the guard is taken (the slot at sp + 0x36): handled when the
// program's own voice took the slot; it gave the guard back and removed the 48-byte frame.
int32_t engine_slot_assign_hook(uint8_t* rdram, ozarur::GameContext* context);
// engine_sounds_stop first. player_engine_sound_set with t0 the engine type (may become 0) and
// the slot in t8 and a3 (the hook lists name it engine_slot_toggle_hook).
void engine_voices_stop_hook(uint8_t* rdram, ozarur::GameContext* context);
void engine_slot_warp_hook(uint8_t* rdram, ozarur::GameContext* context);
// music_start first (a0 mode, a1 selector), then with the song number in v0 (may replace it).
void music_choose_race_song(uint8_t* rdram, ozarur::GameContext* context);
void music_song_override_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Frame drawing ----------------------------------------------------------------------------------
// model_instance_add entry; the flags word at sp + 16: both 0x100 and 0x200 -> OR 0x20800.
void players4_instance_flags_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_draw: s0 := (a2 & 1) x 2 (views 2 and 3 follow the links of 0 and 1); t7 := the hide bit
// of the view word at sp + 0x118; at each instance (s7 instance, t1 flags; t1 may gain 0x400).
void players4_sibling_link(uint8_t* rdram, ozarur::GameContext* context);
void players4_view_bit(uint8_t* rdram, ozarur::GameContext* context);
void race_test_instance_hide(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update entry; reads a1.
void players4_view_extras(uint8_t* rdram, ozarur::GameContext* context);
// view_draw: scissor corners t2..t5 with s1 = viewport (may change both); the scissor command at
// a1 (may be replaced); the polygon loop's view bit t7 for the record at fp (may widen t7).
void players4_scissor(uint8_t* rdram, ozarur::GameContext* context);
void players4_scissor_command(uint8_t* rdram, ozarur::GameContext* context);
void players4_polygon_visibility(uint8_t* rdram, ozarur::GameContext* context);
// sky_update; a0 = the fade threshold (may be corrected), v1 = the view record.
void players4_sky_fade_hook(uint8_t* rdram, ozarur::GameContext* context);
// model_instance_draw: after the distance step; before the display-list call (fp = the list,
// which it may replace).
void lod_distance_hook(uint8_t* rdram, ozarur::GameContext* context);
void model_draw_dl_hook(uint8_t* rdram, ozarur::GameContext* context);
// The scenery fill of the tree draw and the view draw: plain calls, except the far-matrix
// take-overs (nonzero: the native wrote the matrix and v0 = 1).
void scenery_fill_tree_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_instance_begin(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_matrix_command(uint8_t* rdram, ozarur::GameContext* context);   // v0 command
void scenery_fill_lod_distance(uint8_t* rdram, ozarur::GameContext* context);     // f8 distance
void scenery_fill_pop(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_tree_end(uint8_t* rdram, ozarur::GameContext* context);         // t6 pointer, t7 its address
int32_t scenery_fill_instance_matrix(uint8_t* rdram, ozarur::GameContext* context);
int32_t scenery_fill_billboard_matrix(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_perspective(uint8_t* rdram, ozarur::GameContext* context);      // s0 view, f8 far, f24 16.0
void scenery_fill_projection_command(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_view_command(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_polygon_begin(uint8_t* rdram, ozarur::GameContext* context);    // fp record, v0 command
void scenery_fill_polygon_note(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_polygon_draw(uint8_t* rdram, ozarur::GameContext* context);
void scenery_fill_view_end(uint8_t* rdram, ozarur::GameContext* context);
// Zone visibility of converted tracks: the zone mask record at the word sp + 0x5C (may replace it);
// sky_update's model path: t7 = the sky transform, v1 = the camera (may set the transform's y).
void converted_track_zone(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_sky_height_hook(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update entry (a0 view, a1 camera position, a3 camera record).
void corvane_view_note(uint8_t* rdram, ozarur::GameContext* context);
void draw_stunt_arrows(uint8_t* rdram, ozarur::GameContext* context);
// view_draw: the drone cars (s6; the polygon hook may draw the deferred instance), the ghost
// fog colour (t6), the world models after the deferred instance.
void drone_cars_view_begin(uint8_t* rdram, ozarur::GameContext* context);
void drone_cars_polygon(uint8_t* rdram, ozarur::GameContext* context);
void drone_cars_view_end(uint8_t* rdram, ozarur::GameContext* context);
void ghost_fog_note(uint8_t* rdram, ozarur::GameContext* context);
void draw_world_models(uint8_t* rdram, ozarur::GameContext* context);
// frame_draw's widget loop: before it (fp first widget, v0 count), per widget (fp widget, t7
// hidden byte; nonzero t7 skips it), after it.
void hud_begin(uint8_t* rdram, ozarur::GameContext* context);
void hud_widget(uint8_t* rdram, ozarur::GameContext* context);
void hud_end(uint8_t* rdram, ozarur::GameContext* context);
// font_select entry: puts back the fonts the sequel's menus replaced.
void pellix_menu_font_hook(uint8_t* rdram, ozarur::GameContext* context);
// start_countdown_update, as a new digit shows: the cue 3, 2 or 1.
void announcer_cue_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t cue);

// --- Stunts and records -----------------------------------------------------------------------------
// stunt_scoring_update entry; a0 car index, a1 player. Handled when the sequel's stunt mode scores.
int32_t score_stunt_landing(uint8_t* rdram, ozarur::GameContext* context);
// The stunt award routines; t3 = the record block, which it may replace.
void records_slot_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- File and model loading -------------------------------------------------------------------------
// file_load / file_load_unpacked entry; a0 cartridge address, a1 destination. Handled (v0 = bytes
// written) for a redirected entry.
int32_t file_override_attach_rom(uint8_t* rdram, ozarur::GameContext* context);
// car_model_winding_set: the patches of car mods and added tracks out at entry, back at the end;
// the file index in v1 that the flip option tests (a mod car reports 29).
void car_mod_patches_remove(uint8_t* rdram, ozarur::GameContext* context);
void track_select_patches_remove(uint8_t* rdram, ozarur::GameContext* context);
void car_mod_patches_restore(uint8_t* rdram, ozarur::GameContext* context);
void track_select_patches_restore(uint8_t* rdram, ozarur::GameContext* context);
void car_mod_file_index_hook(uint8_t* rdram, ozarur::GameContext* context);
// sequence_loader_thread after sequence_new: the song's instrument bank. Result not used.
void music_bank_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Player input and the race frame ------------------------------------------------------------
// controller_thread after each read: non-zero while an online race drives the frames.
int32_t online_race_driving(uint8_t* rdram, ozarur::GameContext* context);
// Network input over a car setup record: s3 in player_inputs_update; a2 in players_update.
void online_input_hook(uint8_t* rdram, ozarur::GameContext* context);
void online_input_hook_players_update(uint8_t* rdram, ozarur::GameContext* context);
// player_pedals_update end; s0 car record, s1 car setup record.
void analog_pedals_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_control_step: the battle's computer cars at entry (a0 car index; handled: return), the
// vibration step (a2 car record, a3 car setup record), the port whose level is set (v0).
int32_t battle_car_skip(uint8_t* rdram, ozarur::GameContext* context);
void car_haptics_hook(uint8_t* rdram, ozarur::GameContext* context);
void online_port_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_frame_step's natives, in their order around the car steps.
void tick_movers(uint8_t* rdram, ozarur::GameContext* context);
void battle_cars_tick(uint8_t* rdram, ozarur::GameContext* context);
void race_record_write(uint8_t* rdram, ozarur::GameContext* context);
void explosive_car_blew_up(uint8_t* rdram, ozarur::GameContext* context);
void time_sprint_tick(uint8_t* rdram, ozarur::GameContext* context);

}

namespace vessik {
// stunt_box_update; a1 = the byte at 0x8010C200. May set a1 to 1.
void pellix_host_track_flag(uint8_t* rdram, ozarur::GameContext* context);
// wheel_ground_probe once a floor is known: v0 flags, s2 polygon, s0 local point, s3 frame (each
// may be replaced by a smoothed floor); car_wheel_contacts after each wheel probe (s1 car, s3 wheel).
void smooth_ground_probe(uint8_t* rdram, ozarur::GameContext* context);
void smooth_log_contact(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik

namespace vessik::fonts {
// texture_load first (before its frame), and last on every path; they read display_list_head.
void dump_font_tables_hook(uint8_t* rdram, ozarur::GameContext* context);
void dump_images_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::fonts

namespace vessik::audiopellix {
// music_queue_push entry; a0 = the music command (queued in any case).
void music_command_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::audiopellix

namespace vessik::music {
// audio_thread_main, once per message after the sound command ring.
void audio_frame_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::music

namespace vessik::fancy_ufo {
// sound_effect_play entry: handled once the add-on has played its own horn.
int32_t horn_played_hook(uint8_t* rdram, ozarur::GameContext* context);
// player_car_sounds_update: t7 = the horn kind the game picked (a0 = 0x800C0000 + kind); before
// the horn test.
void race_horn_hook(uint8_t* rdram, ozarur::GameContext* context);
void horn_button_hook(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update entry (a0 view, a1 camera position, a3 camera record).
void effects_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::fancy_ufo

namespace vessik::battle {
// drone_drive right after steer_input is written; v1 = the car. May replace steer_input.
void steer_to_pickup(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::battle

namespace vessik::online {
// car_place_step, first half: t6 = the player record, t7 = its s8 at +0x347 -> the value that
// takes t7's place (0 or more: the velocity is damped).
int32_t hook_car_lane(uint8_t* rdram, ozarur::GameContext* context);
// Nested around the car sound routines (online: the heard-player count held at 1).
void hold_game_flag(uint8_t* rdram, ozarur::GameContext* context);
void release_game_flag(uint8_t* rdram, ozarur::GameContext* context);
// After the heard-player loop of player_car_sounds_update.
void remote_car_sounds(uint8_t* rdram, ozarur::GameContext* context);
// car_sounds_stop; a0 = car index.
void clear_remote_sound_words(uint8_t* rdram, ozarur::GameContext* context);
// car_sound_step (plain): the car record whose engine a player hears.
uint32_t engine_car_for_player(uint8_t* rdram, int32_t player, uint32_t default_car);
} // namespace vessik::online

// --- Race physics --------------------------------------------------------------------------------
namespace vessik::converted_track {
// car_accel_compute: a0 car, f0 = accel_scale / mass, f6 = pending accel z; may rewrite accel x,
// y and f6.
void accel_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_and_drag_forces: s0 car, the surface drag coefficient in f10 / f8 (may be replaced).
void surface_drag_hook_1(uint8_t* rdram, ozarur::GameContext* context);
void surface_drag_hook_2(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::converted_track

namespace vessik::brimlow {
// car_paint_parts_step after the damage hook; a0 = the car's effect slot.
void wreck_test_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_velocity_integrate entry, a0 car: handled for a car that drives with Brimlow handling.
int32_t velocity_step(uint8_t* rdram, ozarur::GameContext* context);
// car_wreck entry (a0 car index, a1 cause): logs the wreck when its log is on.
void log_wreck_trigger(uint8_t* rdram, ozarur::GameContext* context);
// wheel_force_compute: the normal force in f2, the tyre load in a2, the tyre forces in f18
// (longitudinal) and f8 (lateral); each may be replaced.
void suspension_hook(uint8_t* rdram, ozarur::GameContext* context);
void load_hook(uint8_t* rdram, ozarur::GameContext* context);
void tyre_force_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_physics_driver after car_force_sum, s0 car: Brimlow's road hold.
void road_hold_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::brimlow

namespace vessik::ghost {
// car_control_step entry (a0 car index; handled: return) and race_frame_step's natives.
int32_t record_tick(uint8_t* rdram, ozarur::GameContext* context);
void play_tick(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::ghost

namespace vessik::wings {
// car_force_sum: a0 gravity_world, a1 gravity_local, a2 orientation, a3 car.
void gravity_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wheel_and_drag_forces: s0 car; may scale `drag_force` z.
void drag_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_physics_driver after car_torque_sum, s0 car: pitch and roll torques from the stick.
void control_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_frame_step after the race natives.
void smoke_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::wings

extern "C" {
// engine_torque_step: the boost torques in f6 / f10 (may be scaled).
void boost_torque_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void boost_torque_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// auto_gearbox_step entry, a0 car: handled for a car that shifts with Brimlow's gearbox.
int32_t brimlow_gearbox_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wreck_tests, before each of the first three tests: non-zero skips the test (the converted
// track's first, then Brimlow's with a1 = car).
int32_t converted_track_no_wreck_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t brimlow_no_wreck_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wreck, once the wreck is accepted: ends the car's stunt combo (plain, the car index).
void stunt_end_combo(uint8_t* rdram, int32_t car_index);
}

namespace vessik::cars {
// car_wheel_model_step (plain): the wheel scale's bits for a car model, 0 for a mod car whose flag
// is set.
uint32_t mod_car_flag_hook(uint8_t* rdram, uint32_t car, uint32_t value);
// car_paint_parts_step entry; a0 = the car's effect slot.
void damage_test_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_bank_assign: the register at `slot` (t4) holds the bank file car id + 29; added cars' files
// lie further on.
void shift_car_index_hook(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
} // namespace vessik::cars

namespace vessik::cheats {
// The no-damage cheat for a car record: 1 spares it, 0 damages it, else the game's own rule.
int32_t no_damage_rule(uint8_t* rdram, uint32_t car_record);
} // namespace vessik::cheats

namespace vessik::scenery_fill {
// view_draw entry (a0 view & 3, a3 camera record).
void on_viewport_camera(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::scenery_fill

// view_zone_update entry, in the order it calls them (a0 view, a1 camera position, a3 camera).
namespace vessik::car_lights {
void car_hook(uint8_t* rdram, ozarur::GameContext* context);
void flash_glow_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::car_lights
namespace vessik::snowfall {
void draw_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::snowfall
namespace vessik::battle {
void draw_icons(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::battle

// --- Race set-up: scenes, placed objects, car reset and handling, effects ---------------------
extern "C" {
// track_data_layout: t3 = the last section's size (may be widened).
void track_section_size_hook(uint8_t* rdram, ozarur::GameContext* context);
// scene_tree_build before the model lookup (a0 name, 0x800D5790 node): each may repoint a0.
void model_name_replace_hook(uint8_t* rdram, ozarur::GameContext* context);
void collectible_key_hook(uint8_t* rdram, ozarur::GameContext* context);
// scene_models_setup: v0 source, v1 destination, a0 source end of the colour conversion.
void paint_table_hook(uint8_t* rdram, ozarur::GameContext* context);
void added_cars_transform_table_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_objects_reset (zone base in a2) and track_object_triggers_update (in s6).
void collectibles_reset_hook(uint8_t* rdram, ozarur::GameContext* context);
void zone_buffer_reset_hook(uint8_t* rdram, ozarur::GameContext* context);
void zone_buffer_triggers_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_objects_models_assign: s0 object, t3 instance record, a0 model id (may be replaced).
void corvane_model_hook(uint8_t* rdram, ozarur::GameContext* context);
void collectibles_model_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_object_contact entry, in this order: handled (v0 set) returns at once.
int32_t ghost_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t corvane_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t collectibles_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
// cars_respawn_pending: s0 = the respawned car.
void respawn_gear_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_handling_setup (s2 car throughout; fp car type data and s1 row for the copy; t8 rim).
void car_type_data_copy_hook(uint8_t* rdram, ozarur::GameContext* context);
void pellix_car_weight_hook(uint8_t* rdram, ozarur::GameContext* context);
void computer_car_rims_hook(uint8_t* rdram, ozarur::GameContext* context);
void wings_car_reset_hook(uint8_t* rdram, ozarur::GameContext* context);
// The class getters: t9 / t7 class with the offset in f4 / f8; v0 class (handled: f0 set).
void class_offset_a_hook(uint8_t* rdram, ozarur::GameContext* context);
void class_offset_b_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t class_factor_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_object_frame: first (a0 car, a1 cycles), after the effects switch is stored.
void surface_fx_car_hook(uint8_t* rdram, ozarur::GameContext* context);
void online_effects_hook(uint8_t* rdram, ozarur::GameContext* context);
// Skid marks and spray: spray_emit first (s0 kind, s2 car); t9 marking (may change); the
// material word's texture before each mark polygon call, put back after it.
void surface_fx_spray_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_mark_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_new_mark_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_start_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_update_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_fade_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_effect_byte_set(uint8_t* rdram, ozarur::GameContext* context);
}

namespace vessik::brimlow {
// car_handling_setup: first (a0 car) and last.
void setup_car_physics(uint8_t* rdram, ozarur::GameContext* context);
void restore_patched_words(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::brimlow

// --- Car build, paint and decals ------------------------------------------------------------------
extern "C" {
// car_paint_build after the grey ramps: styles A and B in the low bytes of sp + 0xD0 and sp + 0xD4,
// the palette's address at sp + 0xA4.
void second_ramp_grey_hook(uint8_t* rdram, ozarur::GameContext* context);
// The patched paint tables: t6 in race_cars_load's second shadow batch, fp (the RGBA 5551 colour
// table) in car_paint_build.
void use_patched_paint_table(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
void use_patched_paint_table_5551(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
// Computer cars' rims: fp = the car before each race car build; car_build (v1 car, s5 row, t9
// rim); car_visual_state_set (race car record at sp + 0x3C, t9 rim).
void rim_car_remember_hook(uint8_t* rdram, ozarur::GameContext* context);
void rim_choice_hook(uint8_t* rdram, ozarur::GameContext* context);
void rim_choice_hook_b(uint8_t* rdram, ozarur::GameContext* context);
// car_paint_build around the second decal selection: t0 the style before; v0 the decal after.
void corvane_decal_style_hook(uint8_t* rdram, ozarur::GameContext* context);
void stamp_corvane_decals(uint8_t* rdram, ozarur::GameContext* context);
// car_paint_build end; the car index s16 at sp + 0xCA.
void car_stripes_repaint_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_cars_load's second shadow batch (plain): the polygon flags for a car.
uint32_t marker_view_flags_hook(uint8_t* rdram, int32_t car_index, uint32_t flags);
}

namespace vessik::surface_fx {
// race_cars_load end: the track's skid-mark texture and spray models.
void prepare_track(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::surface_fx

// --- Front-end screens, race options and car previews ---------------------------------------------
extern "C" {
// hud_frame_box_create entry (corners a0..a3, words sp + 20 and sp + 24), and after each of its
// five objects is made (v0 descriptor, s2 part 0..4).
void hud_rect_record_hook(uint8_t* rdram, ozarur::GameContext* context);
void hud_object_record_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_options_apply: the track number in t8, then in t6, becomes 11 for tracks with track 11's
// rules; the circuit rule byte after it is stored; the ghost race after 0x800D4160 is stored.
void added_track_kind_hook(uint8_t* rdram, ozarur::GameContext* context);
void added_track_kind_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void circuit_option_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_race_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_preview_update entry, the registers as they stand: handled runs the step itself.
int32_t unlock_shop_preview_hook(uint8_t* rdram, ozarur::GameContext* context);
}

namespace vessik {
// race_options_apply after the ghost race hook: the test and battle tracks' race bytes.
void battle_test_switches(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik

// --- Save data: car settings setters and the pak manager ----------------------------------------
extern "C" {
// Car setting setters, after the entry's address is formed: a2 = value (may be lowered).
void car_addon_setting_hook(uint8_t* rdram, ozarur::GameContext* context, uint32_t field_address, int32_t car,
                            int32_t flag);
// Paint setters: a0 first paint byte, a1 car, a2 value (may be replaced); `component` 0..2.
void car_paint_hook(uint8_t* rdram, ozarur::GameContext* context, int32_t component);
// Paint style setter: a0 first paint byte, a1 car, a2 style (may be replaced).
void corvane_paint_style_hook(uint8_t* rdram, ozarur::GameContext* context);
// controller_pak_manager after a pak opened: s1 player, its local pak record at sp + 0xD0.
void keep_pak_record(uint8_t* rdram, ozarur::GameContext* context);
}

namespace vessik::cars {
// Every car settings setter first: a0 profile, a1 car (a0 moved for added cars).
void car_record_address_hook(uint8_t* rdram, ozarur::GameContext* context);
// profile_car_set: a0 chosen-car byte, a1 car.
void profile_car_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::cars

// --- The route, gates and laps, respawn and the stuck-car watch --------------------------------
namespace vessik {
// route_network_load: after the bounds (route and lane data) and last (the race times).
void route_network_loaded(uint8_t* rdram, ozarur::GameContext* context);
void race_time_model(uint8_t* rdram, ozarur::GameContext* context);
// car_route_position_find; t7 = the route path: non-zero ends the search there.
int32_t keep_arena_branch(uint8_t* rdram, ozarur::GameContext* context);
// car_respawn (s4 = the car, frame words sp + 0x1A8 index, sp + 0x1B0 path, byte sp + 0x167 the
// route flag): the start point (t9), the points to move (t0), the respawn point (a2, a3).
void battle_start_point(uint8_t* rdram, ozarur::GameContext* context);
void arena_respawn_advance(uint8_t* rdram, ozarur::GameContext* context);
void battle_respawn_point(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik
namespace vessik::brimlow {
void respawn_advance(uint8_t* rdram, ozarur::GameContext* context);
void respawn_point(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::brimlow
namespace vessik::track_mod {
// spine_crossing_find / lane_crossing_find entry (a0 gate, a1 lane): handled with v0 set.
int32_t on_checkpoint_crossing(uint8_t* rdram, ozarur::GameContext* context, bool lane);
} // namespace vessik::track_mod
extern "C" {
// car_watch_update: the fall depth in f16 (may be lowered), the stuck timer (s0 car), the way
// back (s0 car object record).
void corvane_fall_depth_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_fall_depth_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_stuck_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_way_back_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_wreck_sequence_step's wait in f16; cars_respawn_blink_update's time f0 and limit f4 (v0
// the car object record).
void converted_track_wreck_wait_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_blink_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_checkpoint_pass: the gate sound in a3 (handled: no sound), a time sprint running (no
// bonus), and the register `target` := the checkpoint difficulty.
int32_t time_sprint_checkpoint_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t time_sprint_active_hook(uint8_t* rdram, ozarur::GameContext* context);
void checkpoint_difficulty_hook(uint8_t* rdram, ozarur::GameContext* context, int target);
}
