#pragma once
// Natives of the car mods, the car registry and the car add-ons that the translated game code
// calls at its hook points.
//
// Forms: game function void(rdram, context) acting through registers and memory; result
// int32_t(rdram, context), non-zero "handled" making the calling routine return at once; plain
// routines as given. Each line names the registers (and stack words as sp + offset) read and
// written; a native writes nothing unless its line says so. "Off" is what it does while the
// feature behind it is off (no mod cars, no converted cars, no add-ons), the only form built so
// far, where that is more than nothing. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Car mods: the car display-list walk of car_model_winding_set ----------------------------
void car_mod_patches_remove(uint8_t* rdram, ozarur::GameContext* context);   // off: nothing
void car_mod_file_index_hook(uint8_t* rdram, ozarur::GameContext* context);  // v1 file index; off: nothing
void car_mod_patches_restore(uint8_t* rdram, ozarur::GameContext* context);  // off: nothing

// --- Car registry: added cars and their data ------------------------------------------------

// brake_light_step entry; a0 slot, a1 enable. Handled for converted cars that draw their own
// lights. Off: 0.
int32_t car_brake_light_hook(uint8_t* rdram, ozarur::GameContext* context);
// block_bitmap_mark entry; a0 = start address. Handled for an address in the car data records
// 0x80226000..0x8022B0FF (the registry keeps them itself), so the game's save bitmap is not
// touched; 0 for any other address.
int32_t car_store_save_hook(uint8_t* rdram, ozarur::GameContext* context);
// view_draw: drone cars drawn into the view. fp = polygon record (polygon hook), s6 (end).
// Off: nothing.
void drone_cars_view_begin(uint8_t* rdram, ozarur::GameContext* context);
void drone_cars_polygon(uint8_t* rdram, ozarur::GameContext* context);
void drone_cars_view_end(uint8_t* rdram, ozarur::GameContext* context);
// car_paint_build end; car index at sp + 0xCA. Off: nothing.
void car_stripes_repaint_hook(uint8_t* rdram, ozarur::GameContext* context);
// scene_models_setup: word 0x8011921C := 0x80199650, the car transform table moved to where
// added cars have room.
void added_cars_transform_table_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_handling_setup; s2 car record, fp car type data, s1 row. Off: nothing.
void car_type_data_copy_hook(uint8_t* rdram, ozarur::GameContext* context);
void pellix_car_weight_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_class_value_a_get / _b_get: a class above 10 (t9 / t7) loads entry 4 of the class offset
// table A (0x800C0DF0) into f4 / of table B (0x800C0E1C) into f8.
void class_offset_a_hook(uint8_t* rdram, ozarur::GameContext* context);
void class_offset_b_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_class_factor_get; v0 = class: handled with f0 = -0.25 for class 11, -0.5 for 12; else 0.
int32_t class_factor_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_cars_setup; s0 = car record: its car byte +0x7EA, taken from the save block's five bits,
// becomes 0 when it is not an available car (above 21 while no added car is available).
void car_id_resolve_hook(uint8_t* rdram, ozarur::GameContext* context);
// v1 = car c, s5 = file_size_table: the register numbered `target` := s5 + 4 x (c + k) - 0x74,
// k = 29 for c below 23 or above 120, else 90 (c + 29 up to 64), 92 (below 86) or 103.
void car_model_size_entry_hook(uint8_t* rdram, ozarur::GameContext* context, int target);
// v0 = speed shown. Off (no speed scaling): nothing.
void speed_scale_hook(uint8_t* rdram, ozarur::GameContext* context);
// v0 = address of the player's car byte -> a1 := 0x80207E90 + 16 x car for cars 23 to 120,
// else the word at 0x803C7688 + 4 x car.
void added_car_name_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select rows of the added cars (a1 / s7 / s2 player, a3 car, v0, v1, t6, t7, t9, t2, t4,
// s0, s1 as each row hook reads them). Off (no added cars, no paint styles): nothing.
void added_cars_list_hook(uint8_t* rdram, ozarur::GameContext* context);
void car_stats_prepare_hook(uint8_t* rdram, ozarur::GameContext* context);
void car_stats_finish_hook(uint8_t* rdram, ozarur::GameContext* context);
void drone_value_arm_row7(uint8_t* rdram, ozarur::GameContext* context);
void drone_value_arm_row8(uint8_t* rdram, ozarur::GameContext* context);
void drone_value_arm_row11(uint8_t* rdram, ozarur::GameContext* context);
void drone_value_label_hook(uint8_t* rdram, ozarur::GameContext* context);
// Off: nothing (the game's own rule stands: the first car chosen after the set-up is not
// written to the profile).
void first_car_save_hook(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_cursor_label_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_cursor_label_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_label_hook_a(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_label_hook_b(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_row_change_hook(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_rows_player_hook(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_rows_refresh(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_rows_snapshot(uint8_t* rdram, ozarur::GameContext* context);
void paint_style_value_hook(uint8_t* rdram, ozarur::GameContext* context);
void pellix_row_insert_hook(uint8_t* rdram, ozarur::GameContext* context);
void row11_save_hook(uint8_t* rdram, ozarur::GameContext* context);
void row11_wrap_hook(uint8_t* rdram, ozarur::GameContext* context);
void row8_save_hook(uint8_t* rdram, ozarur::GameContext* context);
void row8_wrap_hook(uint8_t* rdram, ozarur::GameContext* context);
void tertiary_swatch_show_hook(uint8_t* rdram, ozarur::GameContext* context);
void tertiary_swatch_value_hook(uint8_t* rdram, ozarur::GameContext* context);
// a0 = an object descriptor, then the bit of its side tag and a flag. Off: nothing.
void car_select_paint_check(uint8_t* rdram, ozarur::GameContext* context, int32_t side_bit, int32_t flag);

// --- Car add-ons, lights and surface effects -------------------------------------------------

// wheel_ground_probe; t6 = material (custom surfaces), v1 = contact-kind address (forget).
// Off: nothing.
void custom_surface_material(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_forget(uint8_t* rdram, ozarur::GameContext* context);
// car_physics_driver, s0 = car. Off: nothing.
void wings_height_hook(uint8_t* rdram, ozarur::GameContext* context);
// Replacement surface effects (a0 / s0, s2 / t9 / the material word 0x800C5634). Off: nothing.
void surface_fx_car_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_spray_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_mark_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_new_mark_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_start_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_update_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_fx_fade_texture_hook(uint8_t* rdram, ozarur::GameContext* context);
void surface_effect_byte_set(uint8_t* rdram, ozarur::GameContext* context);
// car_handling_setup; s2 = car record. Off: nothing.
void wings_car_reset_hook(uint8_t* rdram, ozarur::GameContext* context);
// a2 = value; field address, car c and flag f (0 or 1) as arguments. Off: a2 unchanged.
void car_addon_setting_hook(uint8_t* rdram, ozarur::GameContext* context, uint32_t field_address, int32_t car,
                            int32_t flag);
// Car select rows of the UFO add-on: s7 player, a1 direction, a3 car, t7 old horn, a0 horn
// sound address. Off: nothing.
void ufo_engine_value_hook(uint8_t* rdram, ozarur::GameContext* context);
void ufo_horn_save_hook(uint8_t* rdram, ozarur::GameContext* context);
void ufo_horn_sound_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::cars {

// A mod car's flag: `value` (the float bits of a wheel scale), or 0 for a mod car (57..120)
// whose slot flag is set. Off (no mod cars): `value`.
uint32_t mod_car_flag_hook(uint8_t* rdram, uint32_t car, uint32_t value);
// car_paint_parts_step entry; a0 = effect slot. Off: nothing.
void damage_test_hook(uint8_t* rdram, ozarur::GameContext* context);
// The register at `slot` holds a model bank n = car + 29: for 52 <= n <= 149 it becomes n + 61
// (n up to 64), n + 63 (n below 86) or n + 74, stored zero-extended; other values stay.
void shift_car_index_hook(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);
// Car table readers and car-setting getters/stores; a0 = profile (key), a1 = car id. For a low
// byte of a1 of 22 or more, a0 := 0x80226000 + 1296 x (the profile's local record) - 1698, so
// that a0 + 1412 + 13 x id lands in the record of added cars; ids 0..21 change nothing.
void car_record_address_hook(uint8_t* rdram, ozarur::GameContext* context);
// a0 profile address, a1 car. Off: nothing kept.
void profile_car_hook(uint8_t* rdram, ozarur::GameContext* context);
// race_car_choice after a computer car's draw; t7 = the car drawn. Off: nothing.
void drone_car_hook(uint8_t* rdram, ozarur::GameContext* context);
// Car select; v0 = the saved car's low five bits, a0 = profile + 0x31. Off: v0 kept.
void test_car_hook(uint8_t* rdram, ozarur::GameContext* context);

// The per-car tables the registry fills at 0x80200000: 121 car ids a row.
struct CarTables {
    uint32_t base = 0x80200000;
    uint32_t ids_per_row = 121;
};
inline constexpr CarTables car_tables{};

// A profile's local record of added cars, 0..15: the lowest index no profile uses, or (all 16
// taken) the number of profiles modulo 16, shared. Made the first time a profile is seen.
uint32_t local_record_index(uint8_t* rdram, uint32_t key);
// The game clears the profile at `key`: its local record is given up.
void forget_profile(uint32_t key);
void reset_local_records();

} // namespace vessik::cars

namespace vessik::fancy_ufo {
// sound_effect_play entry: handled (and cleared) once the add-on has played its own horn. Off: 0.
int32_t horn_played_hook(uint8_t* rdram, ozarur::GameContext* context);
// t7 = the horn kind the game picked. Off: nothing.
void race_horn_hook(uint8_t* rdram, ozarur::GameContext* context);
void horn_button_hook(uint8_t* rdram, ozarur::GameContext* context);
// view_zone_update entry (a0 view, a1 camera position, a3 camera record). Off: nothing.
void effects_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_stat_b6_get / _b5_get: entry byte address, car id, field 0/1 and the register holding v0.
// Off: v0 unchanged.
void car_pick_hook(uint8_t* rdram, ozarur::GameContext* context, uint32_t entry_address, int32_t car, int32_t field,
                   int64_t* v0);
} // namespace vessik::fancy_ufo

namespace vessik::wings {
// car_physics_driver / race_frame_step; a3 or s0 = car record. Off: nothing.
void gravity_hook(uint8_t* rdram, ozarur::GameContext* context);
void drag_hook(uint8_t* rdram, ozarur::GameContext* context);
void control_hook(uint8_t* rdram, ozarur::GameContext* context);
void smoke_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::wings

namespace vessik::car_lights {
// view_zone_update entry. Off: nothing.
void car_hook(uint8_t* rdram, ozarur::GameContext* context);
void flash_glow_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::car_lights

namespace vessik::snowfall {
void draw_hook(uint8_t* rdram, ozarur::GameContext* context);  // off: nothing
}

namespace vessik::surface_fx {
void prepare_track(uint8_t* rdram, ozarur::GameContext* context);  // race_cars_load end; off: nothing
}
