#pragma once
// Race car models: each car of a race as a tree of model instances (body, body parts, wheels and
// extra parts under one root) with its wheels placed, its paint and decals, shadow batches,
// callbacks and effect instances; and the car's visual state, which part models are shown.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(race_cars_load_80086CA4);
GAMECODE_ROUTINE(car_noop_80087184);
// fp car, s6 race flag; root mask = the s16 at the caller's sp+6.
GAMECODE_ROUTINE(car_build_80085FD0);
// a0 fresh-transform flag, a1 car transform (-1 identity), a2 car; s1 flags, s2 model, s3 root
// mask, s4 parent -> v0 instance.
GAMECODE_ROUTINE(car_part_instance_add_80085ED8);
GAMECODE_ROUTINE(car_parts_attach_80086700);     // a0 car, a1 car name index, a2 directory
GAMECODE_ROUTINE(car_wheels_place_800878C8);     // a0 car; s3 wheel scale row
// s1 car; root mask = the s16 at the caller's sp+0xA, wheel scale row = the s16 at its sp+6.
GAMECODE_ROUTINE(car_preview_build_80087A8C);

// Visual state.
GAMECODE_ROUTINE(car_visual_state_set_80087290); // a0 car, a1 car id, a2 full flag
GAMECODE_ROUTINE(car_parts_release_8008718C);    // a0 car

namespace gamecode::car_models {

inline constexpr uint32_t part_models = 0x8017'8000u;          // s16 [car][39]
inline constexpr uint32_t part_row_size = 78;
inline constexpr uint32_t part_count = 39;
inline constexpr uint32_t car_names = 0x8020'03D0u;            // u32 per name index
inline constexpr uint32_t part_names = 0x800C'6180u;           // u32 x 39
inline constexpr uint32_t model_name_format = 0x800C'F124u;
inline constexpr uint32_t single_view_name_index = 0x8011'8FBCu;  // s16
inline constexpr uint32_t single_view_attached = 0x8019'0770u;    // u8
inline constexpr uint32_t common_textures = 0x8011'3F40u;      // s16 handles
inline constexpr uint32_t paint_table = 0x800C'E19Cu;          // 53 x u32
inline constexpr uint32_t shadow_batch_byte = 0x800C'5637u;
inline constexpr uint32_t shadow_points = 0x800C'5638u;
inline constexpr uint32_t shadow_material = 0x800C'5634u;
inline constexpr uint32_t car_transforms = 0x8011'921Cu;       // u32: table of 48-byte transforms
inline constexpr uint32_t car_types = 0x8020'05B8u;            // s8 per car id
inline constexpr uint32_t car_type_data = 0x8021'9200u;        // u32 per car type
inline constexpr uint32_t wheel_positions = 0x7C;              // 3 f32 per wheel
inline constexpr uint32_t front_wheel_scales = 0x8020'20C4u;   // f32 [row][121]
inline constexpr uint32_t rear_wheel_scales = 0x8020'31CCu;
inline constexpr uint32_t rim_indices = 0x8020'5658u;          // s8 [row][121]
inline constexpr uint32_t rim_textures = 0x800E'795Cu;         // u32 per rim index
inline constexpr uint32_t screen_layout = 0x800D'1FA8u;        // s8
inline constexpr uint32_t part_colour_a = 0x800C'5620u, part_colour_b = 0x800C'5628u;
inline constexpr uint32_t base_palette_name = 0x800C'F350u;
inline constexpr uint32_t timer_game_time = 0x8011'7488u;
inline constexpr uint32_t ids_per_row = 121;

// Car object record fields written by the race set-up.
inline constexpr uint32_t car_objects = 0x8011'24A0u;
inline constexpr uint32_t car_object_size = 852;
constexpr uint32_t car_object(uint32_t car) { return car_objects + car_object_size * car; }
inline constexpr uint32_t shadow_batch = 0x20C, shadow_car = 0x210, shadow_clock = 0x218, shadow_callback = 0x21C;
inline constexpr uint32_t marker_car = 0x22C, marker_batch = 0x228, marker_callback = 0x238;
inline constexpr uint32_t built = 0x300;   // s16
inline constexpr uint32_t shadow_step = 0x8005'9D24u, marker_step = 0x8005'9B9Cu;

} // namespace gamecode::car_models
