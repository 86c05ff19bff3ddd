#pragma once
// Natives of the other games' content (the sequel's moving objects, battle and stunt modes,
// menus and audio; the first game's tracks and cars; Brimlow's cars and physics) that the
// translated game code calls at its hook points.
//
// Forms: game function void(rdram, context) acting through registers and memory; result
// int32_t(rdram, context), non-zero "handled" making the calling routine return at once (at
// entry, before it has touched the stack); plain routines as given. Each line names the
// registers (and stack words as sp + offset) read and written; a native writes nothing unless
// its line says so. "Off" is what it does while that content is off (none imported, none
// enabled), the only form built so far. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- The sequel's moving objects, battle and stunt modes ---------------------------------------
// Race core: shadows of added cars, stunt boxes (a0, a1), stunt scoring (a0 car, a1 player:
// handled when the sequel's mode scores), moving objects (a0 / s0 car), the ghost polygon filter
// (a2, t1), battle contacts (a1, a2), contact marks (s1). Off: nothing / 0.
void car_shadow_polygon_hook(uint8_t* rdram, ozarur::GameContext* context);
void stunt_box_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t score_stunt_landing(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_slot_reset(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_contacts(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_carry(uint8_t* rdram, ozarur::GameContext* context);
void mover_object_slot_remember(uint8_t* rdram, ozarur::GameContext* context);
void ghost_polygon_filter(uint8_t* rdram, ozarur::GameContext* context);
void battle_hit_record(uint8_t* rdram, ozarur::GameContext* context);
void contact_mark(uint8_t* rdram, ozarur::GameContext* context);
// A wreck closes the car's stunt combo: car_wreck passes the car index (it keeps it in its
// frame); car_wreck_sequence_step's entry point reads a0 = car k. Off: nothing.
void stunt_end_combo(uint8_t* rdram, int32_t car_index);
void stunt_end_combo_wreck_sequence(uint8_t* rdram, ozarur::GameContext* context);
// drone_drive entry; a0 car record: handled for a car the battle mode drives. Off: 0.
int32_t battle_drone_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_frame_step natives; car_control_step's second hook (a0 car index: handled for a battle
// computer car). Off: nothing / 0.
void tick_movers(uint8_t* rdram, ozarur::GameContext* context);
int32_t battle_car_skip(uint8_t* rdram, ozarur::GameContext* context);
void battle_cars_tick(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update / view_draw drawing: stunt arrows, world models. Off: nothing.
void draw_stunt_arrows(uint8_t* rdram, ozarur::GameContext* context);
void draw_world_models(uint8_t* rdram, ozarur::GameContext* context);
// Race HUD of the battle and stunt modes (a1, t4, s6 and the stunt panel's part). Off: nothing.
void battle_hud_setup(uint8_t* rdram, ozarur::GameContext* context);
void battle_track_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
void battle_track_show_hook(uint8_t* rdram, ozarur::GameContext* context);
void draw_stunt_panel(uint8_t* rdram, ozarur::GameContext* context, int32_t part);
void stunt_hud_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
void stunt_state_reset_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- The sequel's menus and audio --------------------------------------------------------------
// sound_effect_play entry; a0 = request code: handled (v0 := 0) for the sequel's menu sounds.
// Off: 0.
int32_t play_pellix_menu_sound(uint8_t* rdram, ozarur::GameContext* context);
// text_style_set entry (a0 = style) and return: the sequel's menu look. Off: nothing.
void pellix_menu_style_note(uint8_t* rdram, ozarur::GameContext* context);
void pellix_menu_style_pulse(uint8_t* rdram, ozarur::GameContext* context);
// font_select start: puts back the fonts the sequel's menus replaced. Off: nothing replaced.
void pellix_menu_font_hook(uint8_t* rdram, ozarur::GameContext* context);
// frame_display_begin; race_load entry. Off: nothing.
void menu_art_frame_hook(uint8_t* rdram, ozarur::GameContext* context);
void menu_art_release_hook(uint8_t* rdram, ozarur::GameContext* context);
// The kind of the menu text drawn next (0, 3 or 4, given by the call). Off: nothing kept.
void pellix_menu_flag_set(uint8_t* rdram, ozarur::GameContext* context, int32_t kind);

// --- The first game's content ----------------------------------------------------------------
// Tracks, movers, obstacles and objects of the first game (a0, f20, f24, f12, a1, v0, s0).
// Off: nothing / 0.
void corvane_model_name_alias_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_mover_sizes(uint8_t* rdram, ozarur::GameContext* context);
void corvane_obstacle_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t corvane_bus_step(uint8_t* rdram, ozarur::GameContext* context);
void corvane_view_note(uint8_t* rdram, ozarur::GameContext* context);
void model_name_replace_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_model_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t corvane_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_fall_depth_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_way_back_hook(uint8_t* rdram, ozarur::GameContext* context);
void converted_track_object_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t setup_corvane_buses(uint8_t* rdram, ozarur::GameContext* context);
// car_paint_build around the second decal selection: decal style t0 = 8 (the first game's) is
// noted and becomes 1; after the selection, v0 := 0 for it (nothing stamped: the first game's
// decals are off).
void corvane_decal_style_hook(uint8_t* rdram, ozarur::GameContext* context);
void stamp_corvane_decals(uint8_t* rdram, ozarur::GameContext* context);
// Paint style store; a0 entry, a1 car, a2 style. Off: nothing.
void corvane_paint_style_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_stripe_get: always handled, v0 := (byte at t8 + 0x587) & 7 (8 for the first game's stripe,
// off).
int32_t corvane_stripe_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select's kind-4 row (t9 old value; a1 direction, a3 car, v0 entry - 121). Off: nothing.
void corvane_row4_save_hook(uint8_t* rdram, ozarur::GameContext* context);
void corvane_row4_wrap_hook(uint8_t* rdram, ozarur::GameContext* context);
// The kind-4 value's label: the arm, then (t3 = value index, s0 = value text) once armed a value
// of 8 is labelled "CORVANE" (16 bytes of the game-memory heap, written once); the arm is used up.
void corvane_value_arm(uint8_t* rdram, ozarur::GameContext* context);
void corvane_value_label_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Brimlow's cars and physics ---------------------------------------------------------------
// Wheel contacts, body contacts (handled for Brimlow cars), the in-air flag, the four physics
// stages (s0 car), the gearbox (a0 car: handled), the wreck tests (a1 car: non-zero skips them),
// the fall depth (f16), the demo respawn (a0 reason). Off: nothing / 0.
void brimlow_contacts_begin(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_contacts_end(uint8_t* rdram, ozarur::GameContext* context);
int32_t brimlow_body_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_wheel_air_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_1(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_2(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_3(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_physics_stage_4(uint8_t* rdram, ozarur::GameContext* context);
int32_t brimlow_gearbox_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t brimlow_no_wreck_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_fall_depth_hook(uint8_t* rdram, ozarur::GameContext* context);
void brimlow_demo_respawn_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::battle {
// drone_drive after steer_input (v1 car record); view_zone_update entry. Off: nothing.
void steer_to_pickup(uint8_t* rdram, ozarur::GameContext* context);
void draw_icons(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::battle

namespace vessik::audiopellix {
// music_queue_push entry; a0 = the music command (queued in any case). Off: nothing.
void music_command_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::audiopellix

namespace vessik::brimlow {
// Brimlow handling (a0 / s0 car, f2, a2, f18, f8, t0, a2, a3, the respawn frame). Off: nothing,
// and the velocity step is not handled.
void wreck_test_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t velocity_step(uint8_t* rdram, ozarur::GameContext* context);
void suspension_hook(uint8_t* rdram, ozarur::GameContext* context);
void load_hook(uint8_t* rdram, ozarur::GameContext* context);
void tyre_force_hook(uint8_t* rdram, ozarur::GameContext* context);
void road_hold_hook(uint8_t* rdram, ozarur::GameContext* context);
void log_wreck_trigger(uint8_t* rdram, ozarur::GameContext* context);
void setup_car_physics(uint8_t* rdram, ozarur::GameContext* context);
void restore_patched_words(uint8_t* rdram, ozarur::GameContext* context);
void respawn_advance(uint8_t* rdram, ozarur::GameContext* context);
void respawn_point(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::brimlow

namespace vessik::content {
// Forgets what the natives keep between calls (the label arm and its text block); the program
// calls it when the game starts on fresh game memory.
void reset_game_natives();
} // namespace vessik::content
