#pragma once
// The per-car visual steps that the race core registers in the effect slots of each car's player
// record and calls every frame with a1 = 1 (and once with 0 when the race ends): the effect
// sprites, the wheel models, the body with its damage parts, the paint parts and panels, the
// brake lights, the opponent marker and the shadow. Each step reads the car record, the player
// record and the car's instances, and writes instance models, marks, transforms and images.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// --- Effect sprites ---------------------------------------------------------------------------------
// a0 enable (s16), a1 trigger (low byte), s1 slot, s2 model number, f20/f22/f24 position; the
// registers are read and left as they were.
GAMECODE_ROUTINE(car_effect_sprite_step_80059450);
GAMECODE_ROUTINE(car_effect_step_centre_80059628);   // a0 slot, a1 enable (s16)
GAMECODE_ROUTINE(car_effect_step_side_a_80059760);
GAMECODE_ROUTINE(car_effect_step_side_b_80059880);

// --- Brake lights, opponent marker, shadow (a0 slot, a1 enable) ---------------------------------------
GAMECODE_ROUTINE(brake_light_step_800599A0);
GAMECODE_ROUTINE(opponent_marker_step_80059B9C);     // a1 only stored in its home slot
GAMECODE_ROUTINE(car_shadow_step_80059D24);

// --- Wheels, body, paint parts and panels (a0 slot, a1 enable) ------------------------------------
GAMECODE_ROUTINE(car_wheel_model_step_8005A598);
GAMECODE_ROUTINE(car_body_model_step_8005BFD8);
GAMECODE_ROUTINE(car_paint_parts_step_8005CFB0);
GAMECODE_ROUTINE(car_panel_step_8005DC98);
// a0 row (s16), a1 model number (low byte) -> v0 the body model id; a0 and a1 go to the
// caller's sp + 0 and sp + 4.
GAMECODE_ROUTINE(car_part_model_id_8005B900);
// The front-end car's models for model row s3 (s16) and paint inputs s4, s5 (s16), s6, s7 (s8);
// s3..s7 are kept.
GAMECODE_ROUTINE(car_part_models_set_8005B978);
// a3 car (s16), t0 first and s5 second texture number. Leaves s3 = 0x80119220, s6 = 0x80113F40,
// s1 = the car's model record, s4 / s2 = the addresses of the first / second texture id and s0 =
// the second id, which its callers rely on; stores a3 at the caller's sp + 12.
GAMECODE_ROUTINE(car_part_textures_set_8005CE68);

namespace gamecode::car_visuals {

// Race state read by several steps.
inline constexpr uint32_t game_mode = 0x8010'C0D0u;          // s32; 2 is race phase 2
inline constexpr uint32_t single_car_flag = 0x800C'17DCu;    // u8; zero in phase 2: the steps stand still
inline constexpr uint32_t special_model_flag = 0x8010'C167u; // u8; cars shown as the special model
inline constexpr uint32_t every_car_blinks = 0x8010'C170u;   // u8
inline constexpr uint32_t player_count = 0x8010'C3E2u;       // s16
inline constexpr uint32_t track_number = 0x8010'C3F0u;       // u8
inline constexpr uint32_t background_race = 0x800F'AE6Cu;    // u8
inline constexpr uint32_t timer_game_time = 0x8011'7488u;    // f32
inline constexpr uint32_t cameras = 0x800E'79D0u;            // 64 bytes per view; position at +0x24
inline constexpr uint32_t camera_size = 64;
inline constexpr uint32_t camera_position = 0x24;
inline constexpr uint32_t camera_matrices = 0x8024'00F0u;    // 64 bytes per view; 3x3 at +0

// Effect sprites.
inline constexpr int32_t sprite_model_number = 1733;
inline constexpr uint32_t side_a_offset = 0x800C'F460u;      // f32
inline constexpr uint32_t side_b_offset = 0x800C'F464u;      // f32

// Brake lights, marker, shadow.
inline constexpr uint32_t brake_light_hold = 0x800E'7BB0u;            // u8
inline constexpr uint32_t car_colour_records = 0x8019'7EA0u;          // 24 bytes per model row
inline constexpr uint32_t car_colour_size = 24;
inline constexpr uint32_t colour_palette = 0x14;                      // u32 palette address
inline constexpr uint32_t brake_light_entries = 0x142;                // 15 x u16 in the palette
inline constexpr uint32_t brake_light_count = 15;
inline constexpr uint16_t brake_light_red = 0xF801;
inline constexpr uint32_t brake_light_normal_colours = 0x8011'978Au;  // u16 x 15
inline constexpr uint32_t marker_corners = 0x800C'5638u;              // f32[4][3]
inline constexpr uint32_t shadow_spread = 0x8021'A800u;               // f32[4] per car model
inline constexpr uint32_t shadow_colour = 0x800C'5634u;               // u32 RGBA
inline constexpr uint32_t shadow_lift_factor = 0x800C'F468u;          // f32
inline constexpr uint32_t shadow_model17_lift = 0x800C'F470u;         // f64
inline constexpr uint32_t corner_heights = 0x784;                     // f32[4] in the car record
inline constexpr uint32_t substitute_model = 22;

// Wheels.
inline constexpr uint32_t view_shake = 0x8024'0450u;                  // f32 per view
inline constexpr uint32_t wheel_textures = 0x8020'5658u;              // u8 [row][121]
inline constexpr uint32_t fast_wheel_textures = 0x800C'EDACu;         // u8 by texture number
inline constexpr uint32_t texture_addresses = 0x800E'7950u;           // u32 by texture number
inline constexpr uint32_t front_wheel_scales = 0x8020'1EE0u;          // f32 [row][121]
inline constexpr uint32_t rear_wheel_scales = 0x8020'2FE8u;
inline constexpr uint32_t car_models = 121;
inline constexpr uint32_t bump_limit = 0x800C'F478u;                  // f32
inline constexpr uint32_t bump_factor = 0x800C'F47Cu;                 // f32
inline constexpr uint32_t shake_factor = 0x800C'F480u;                // f32
inline constexpr uint32_t fast_spin_step = 0x800C'F488u;              // f64
inline constexpr float fast_spin_rate = 64.0f;

// Body, paint parts and panels.
inline constexpr uint32_t car_part_model_table = 0x8017'8000u;        // 39 s16 per row
inline constexpr uint32_t car_part_columns = 39;
inline constexpr uint32_t substitute_model_id = 0x8010'D1EAu;         // u16
inline constexpr uint32_t special_car_model = 0x8010'D2ACu;           // s16
inline constexpr uint32_t special_model_name = 0x800C'F35Cu;          // string
inline constexpr uint32_t model_bank_count = 0x800D'5788u;            // u8
inline constexpr uint32_t paint_number_table = 0x8019'7CB0u;          // s16
inline constexpr uint32_t front_end_models_on = 0x8019'0770u;         // u8
inline constexpr uint32_t front_end_row = 0x8011'8D50u;               // s16
inline constexpr uint32_t front_end_inputs = 0x8011'8F7Cu;            // s16; then 0x80118FAC, 0x80119008, 0x80119010
inline constexpr uint32_t front_end_model_number = 0x8011'8FBCu;      // s16
inline constexpr uint32_t front_end_body = 0x8011'2590u;              // s32
inline constexpr uint32_t car_data_numbers = 0x8020'05B8u;            // s8 x 121
inline constexpr uint32_t car_data_addresses = 0x8021'9200u;          // u32 by car data number
inline constexpr uint32_t texture_banks = 0x8011'9220u;               // 8 bytes per bank; u32 records
inline constexpr uint32_t texture_id_table = 0x8011'3F40u;            // s16

// Paint parts.
inline constexpr uint32_t panel_layout = 0x800D'1FA8u;                // u8
inline constexpr uint32_t scroll_speed = 0x8010'D388u;                // s8
inline constexpr uint32_t frame_time_scale = 0x8002'3028u;            // f32
inline constexpr uint32_t paint_colours = 0x800C'5620u;               // u32 x 5
inline constexpr uint32_t car_scroll_a = 0x8010'FEB8u;                // 2 x u16 per car (8 bytes)
inline constexpr uint32_t car_scroll_b = 0x8010'F808u;
inline constexpr uint32_t car_scroll_phase = 0x800D'5710u;            // f32 per car
inline constexpr uint32_t paint_constants = 0x800C'F53Cu;             // f32 x 5 (K53C..K54C)

} // namespace gamecode::car_visuals
