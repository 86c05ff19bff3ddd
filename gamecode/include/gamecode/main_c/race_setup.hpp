#pragma once
// Race set-up beside the car physics: scenes loaded as instance trees, the shared scene models,
// the track's texture animations and placed objects, each car's reset, start placement and
// handling from the car tables, and every race frame the per-car effects with skid marks and
// spray.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Scene loading.
GAMECODE_ROUTINE(scene_tables_clear_8008149C);
GAMECODE_ROUTINE(track_data_layout_800814B0);
GAMECODE_ROUTINE(string_find_8008155C);               // a0 text, a1 pattern -> v0 match or 0
GAMECODE_ROUTINE(scene_node_classify_800815DC);       // a0 name, a1 kind out, a2 value out -> v0 name or 0
GAMECODE_ROUTINE(scene_tree_build_80081790);         // a0 first node (0 none), a1 parent instance
GAMECODE_ROUTINE(scene_loader_noop_80081B50);
GAMECODE_ROUTINE(scene_load_80081B58);                // a0 name, a1 parent -> v0 first instance or -1
GAMECODE_ROUTINE(model_instance_create_at_origin_80083454); // s1 model, s2 mask, s3 parent, s4 flags

// Car parts and the per-car effects step (a0 car unless named).
GAMECODE_ROUTINE(car_parts_engine_setup_80081BE4);
GAMECODE_ROUTINE(car_parts_entry0_setup_80081E08);
GAMECODE_ROUTINE(car_parts_entry17_setup_80081E98);
GAMECODE_ROUTINE(car_parts_noop_a_80081F38);
GAMECODE_ROUTINE(car_object_frame_80082D14);
GAMECODE_ROUTINE(car_parts_entry16_setup_800836E8);  // a3 car
GAMECODE_ROUTINE(car_parts_noop_b_800837C8);
GAMECODE_ROUTINE(car_parts_noop_c_800837D0);
GAMECODE_ROUTINE(car_parts_noop_d_800837D8);
GAMECODE_ROUTINE(car_parts_setup_800837E0);

// Skid marks and spray.
GAMECODE_ROUTINE(skid_node_free_80081CA8);            // a0 node
GAMECODE_ROUTINE(skid_marks_reset_80081D14);
GAMECODE_ROUTINE(skid_segment_close_80081F40);        // a0 wheel skid state
GAMECODE_ROUTINE(skid_segment_update_80081FD4);       // s0 state, s4 wheel, t1 car
GAMECODE_ROUTINE(skid_noop_a_8008219C);
GAMECODE_ROUTINE(skid_segment_start_800821A4);        // s1 car, s4 wheel, s5 state
GAMECODE_ROUTINE(skid_noop_b_800823A8);
GAMECODE_ROUTINE(skid_wheel_step_800823B0);           // a0 mark bit, s6 car, s7 wheel
GAMECODE_ROUTINE(spray_emit_8008270C);                // s0 kind, s2 car, caller's sp+8 phase
GAMECODE_ROUTINE(effects_reset_800831CC);
GAMECODE_ROUTINE(skid_noop_c_80083220);
GAMECODE_ROUTINE(effects_frame_update_80083228);

// Scene model set-up.
GAMECODE_ROUTINE(car_part_entries_clear_80089FE4);    // a0 car object record
GAMECODE_ROUTINE(empty_routine_8008A1E4);
GAMECODE_ROUTINE(empty_routine_8008A1EC);
GAMECODE_ROUTINE(empty_routine_8008A1F4);
GAMECODE_ROUTINE(scene_models_setup_8008A1FC);        // a0 full set-up, a1 track models

// Placed track objects.
GAMECODE_ROUTINE(track_objects_models_assign_8008A01C);
GAMECODE_ROUTINE(car_object_contact_8008B0CC);        // a0 car, a1 object -> v0 1 on contact
GAMECODE_ROUTINE(car_in_radius_8008B95C);             // a0 car, a1 point, f12 radius, a2 margin out
GAMECODE_ROUTINE(track_object_triggers_update_8008BA68); // a0 car
GAMECODE_ROUTINE(ambient_sounds_clear_8008BC44);
GAMECODE_ROUTINE(race_counts_clear_8008BC50);
GAMECODE_ROUTINE(track_objects_reset_8008BC64);

// Track texture animations.
GAMECODE_ROUTINE(display_list_tile_scroll_8008A804);  // a0 list, a1 s, a2 t, a3 s extent, sp+16 t extent
GAMECODE_ROUTINE(track_prop_anim_update_8008A9C8);
GAMECODE_ROUTINE(track_anim_setup_8008AF48);
GAMECODE_ROUTINE(texture_pixels_copy_8008B02C);       // a0 handle, a1 source, a2 destination

// Car reset, placement and respawn (a0 race car record unless named).
GAMECODE_ROUTINE(car_place_at_start_8008C9A8);
GAMECODE_ROUTINE(car_restart_flags_set_8008D6F8);     // a0 car number
GAMECODE_ROUTINE(car_wheel_state_clear_8008D738);
GAMECODE_ROUTINE(car_gear_state_reset_8008D7BC);
GAMECODE_ROUTINE(car_dynamics_reset_8008E050);
GAMECODE_ROUTINE(car_reset_and_refresh_8008E220);
GAMECODE_ROUTINE(cars_respawn_pending_8008E258);

// Car handling from the car tables (a0 row, a1 car id for the class getters -> f0).
GAMECODE_ROUTINE(car_handling_derived_set_8008D7E4);  // a0 race car record
GAMECODE_ROUTINE(wheel_tire_curve_set_8008D84C);      // a0 record, a1 wheel record, a2 position bits
GAMECODE_ROUTINE(wheel_params_copy_8008D950);         // a0 source, a1 destination
GAMECODE_ROUTINE(car_class_value_a_get_8008D984);
GAMECODE_ROUTINE(car_class_value_b_get_8008D9EC);
GAMECODE_ROUTINE(car_class_factor_get_8008DAA0);
GAMECODE_ROUTINE(car_mass_get_8008DB04);
GAMECODE_ROUTINE(car_handling_setup_8008DBA0);        // a0 race car record
