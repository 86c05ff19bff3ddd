#pragma once
// Drawing one model instance in one view: the node record's level of detail chosen by the
// distance from the view's camera, the texture and palette its entry needs, the instance's
// colours and the lighting state, then the call of the entry's display list.
#include <cstdint>

#include "gamecode/frame_lists.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// s7 instance record, a2 view, a3 nonzero: measure no distance unless the instance has flag 0x8;
// the caller's sp+0 holds the address of the write pointer, sp+20 the default palette record or
// 0. v0 = 1 drawn, 0 not. Leaves s0, s1, s3, s4, s5 and s6 changed (its callers expect it).
GAMECODE_ROUTINE(model_instance_draw_8007AA48);

// The instance tree's draw: a0 address of the write pointer, a1 first instance (address), a2 view,
// a3 depth, sp+16 push request, sp+20 inherited flag 8, sp+24 inherited display list -> v0 count
// drawn. Its frame keeps the view at sp+0x118 for the four-player hook.
GAMECODE_ROUTINE(track_draw_8007B518);
// The per-view extras and zone visibility: a0 view, a1 camera position, a2 nonzero = every group
// visible; the zone search (a0 first zone, a1 position, a2 result, a3 best distance, t0 step count,
// t1 found index); the turn of a 3 x 3 matrix about the vertical axis (a1 matrix, f12 angle).
GAMECODE_ROUTINE(view_zone_update_8007C27C);
GAMECODE_ROUTINE(zone_find_8007C06C);
GAMECODE_ROUTINE(matrix_rotate_y_8007BFBC);
GAMECODE_ROUTINE(empty_stub_8007C064);
// A frame's lights, views and HUD widgets: a0 low byte 0 = with the HUD, nonzero = views only.
GAMECODE_ROUTINE(frame_draw_8007D9DC);
// One view into the frame's main display list: a0 view, a3 its camera record. Its frame keeps the
// view at sp+0x118 and the polygon loop's material, fog and depth states at sp+0xF0, 0xF4, 0xF8.
GAMECODE_ROUTINE(view_draw_8007C624);
GAMECODE_ROUTINE(rotation_matrix_to_fixed_8007BE08);   // a0 float 4 x 4, a1 out (fixed point)
GAMECODE_ROUTINE(yaw_matrix_build_8007BF2C);           // a0 out: heading-only rotation of the look-at
// Fixed-point matrices (v0 = 1 written, 0 out of range): a0 view, a1 transform, a2 out, a3 depth;
// and a0 view, a1 float 4 x 4 rotation (transposed), a2 position, a3 out, sp+16 depth.
GAMECODE_ROUTINE(instance_matrix_build_8007B00C);
GAMECODE_ROUTINE(billboard_matrix_build_8007B290);

namespace gamecode::model_drawing {
inline constexpr uint32_t camera_table = 0x800E'79D0u;     // 64-byte camera records, one per view
inline constexpr uint32_t camera_size = 64;
inline constexpr uint32_t camera_position = 0x24;          // f32 x, y, z
inline constexpr uint32_t lod_distance = 0x8011'7490u;     // f32
inline constexpr uint32_t lighting_on = 0x800E'7DE1u;      // u8

// Bits of the instance flags read by the draw.
inline constexpr uint32_t fixed_level_mask = 0x3;
inline constexpr uint32_t use_fixed_level = 0x4;
inline constexpr uint32_t always_measure = 0x8;
inline constexpr uint32_t unlit = 0x800;
inline constexpr uint32_t set_prim_color = 0x2000;
inline constexpr uint32_t set_env_color = 0x4000;

// Bits of a node entry's flags.
inline constexpr uint32_t entry_textured = 0x1;
inline constexpr uint32_t entry_reload_palette = 0x2;
inline constexpr uint32_t entry_prim_color = 0x4;
inline constexpr uint32_t entry_value_valid = 0x8000;

// Commands.
inline constexpr uint32_t lighting_off_word = 0xD9FD'FFFFu;
inline constexpr uint32_t lighting_on_word = 0xD9FF'FFFFu;
inline constexpr uint32_t lighting_on_bits = 0x0002'0000u;
inline constexpr uint32_t set_prim_color_word = 0xFA00'0000u;
inline constexpr uint32_t set_env_color_word = 0xFB00'0000u;
} // namespace gamecode::model_drawing

namespace gamecode::tree_drawing {
// Instance flags read by the tree draw.
inline constexpr uint32_t box_a = 0x10;                    // sub-list culled by fixed box A
inline constexpr uint32_t box_b = 0x20;                    // ... by fixed box B
inline constexpr uint32_t always_matrix = 0x1'8040;        // no identity shortcut
inline constexpr uint32_t no_matrix = 0x80;                // drawn in the parent's frame
inline constexpr uint32_t hidden = 0x400;
inline constexpr uint32_t camera_vertex = 0x1000;          // camera-fixed vertex into slot 8
inline constexpr uint32_t upright_billboard = 0x8000;
inline constexpr uint32_t billboard = 0x1'0000;
inline constexpr uint32_t deferred = 0x4'0000;

// Frame state.
inline constexpr uint32_t sub_list_pointer = 0x8002'2FDCu;         // u32
inline constexpr uint32_t frame_matrix_block = 0x8002'2FE0u;       // u32
inline constexpr uint32_t matrix_pool = 0x8002'2FE4u;              // u32: next free 64-byte matrix
inline constexpr uint32_t billboard_rotation = 0x800E'7BD8u;       // f32 4 x 4
inline constexpr uint32_t scaled_billboard_rotation = 0x8011'8FC8u;
inline constexpr uint32_t heading_rotation = 0x800E'7C78u;         // f32, 3 rows of 4
inline constexpr uint32_t box_vertices = 0x800E'7E20u;             // 16 bytes each
inline constexpr uint32_t fixed_box_a = 0x800C'A500u;
inline constexpr uint32_t fixed_box_b = 0x800C'A580u;
inline constexpr uint32_t lod_distance_far = 0x8011'0040u;         // f32
inline constexpr uint32_t deferred_pass = 0x800F'AEA4u;            // s16
inline constexpr uint32_t deferred_index = 0x800F'AEACu;           // s16, -1 none
inline constexpr uint32_t state_cache = 0x8011'1954u;
inline constexpr uint32_t texture_cache = 0x8011'2470u;
} // namespace gamecode::tree_drawing

namespace gamecode::zone_visibility {
inline constexpr uint32_t zone_records = 0x8010'C15Cu;        // u32, 0: no zones
inline constexpr uint32_t zone_record_size = 100;
inline constexpr uint32_t zone_origin = 0x34;                 // f32 x, y, z
inline constexpr uint32_t zone_next = 0x44;                   // s16, negative ends
inline constexpr uint32_t zone_box_min = 0x4C;                // f32 x, y, z
inline constexpr uint32_t zone_box_max = 0x58;
inline constexpr uint32_t track_number = 0x8010'C3F0u;        // u8
inline constexpr uint32_t group_counts = 0x800C'A3A8u;        // u8 per track
inline constexpr uint32_t first_group_instance = 0x8010'C164u; // s16
inline constexpr uint32_t hide_all_groups = 0x8010'C178u;     // u8
inline constexpr uint32_t pause_flag = 0x8002'305Cu;          // u8
inline constexpr uint32_t turn_angle = 0x800C'F9D4u;          // f32
inline constexpr uint32_t rotate_dead_band = 0x800C'F99Cu;    // f32 lower, upper
inline constexpr uint32_t no_zone_mask = 0x800C'A1B8u;        // 16 bytes
inline constexpr uint32_t turning_mask = 0x800C'8578u;        // track 5's turning groups
} // namespace gamecode::zone_visibility

namespace gamecode::view_drawing {
using frame_lists::display_list_head;
inline constexpr uint32_t frame_matrix_block = 0x8002'2FE0u;  // u32
inline constexpr uint32_t screen_offset_x = 0x8002'2FECu;     // s16
inline constexpr uint32_t screen_offset_y = 0x8002'2FEEu;     // s16
inline constexpr uint32_t view_roll_flag = 0x800D'0171u;      // u8
inline constexpr uint32_t mirror_flag = 0x800D'0190u;         // u8
inline constexpr uint32_t fov_to_degrees = 0x800C'F9D8u;      // f32
inline constexpr uint32_t view_roll_angle = 0x800C'F9DCu;     // f32
inline constexpr uint32_t yaw_min_length = 0x800C'F998u;      // f32
inline constexpr uint32_t look_at_matrix = 0x800E'7CC8u;      // f32 4 x 4
inline constexpr uint32_t billboard_scale = 0x800E'7C28u;     // f32
inline constexpr uint32_t human_players = 0x8010'C3E2u;       // s16
inline constexpr uint32_t polygons = 0x80AC'A000u;            // 88-byte records
inline constexpr uint32_t polygon_size = 88;
inline constexpr uint32_t polygon_count = 0x800F'AEF0u;       // s32
inline constexpr uint32_t vertex_next = 0x800E'7D1Cu;         // u32
inline constexpr uint32_t vertex_buffer = 0x802D'0000u;       // two halves, one per frame parity
inline constexpr uint32_t vertex_buffer_half = 51200;
inline constexpr uint32_t texture_banks = 0x8011'9220u;       // u32 records, per bank
inline constexpr uint32_t palette_banks = 0x8011'9428u;
inline constexpr uint32_t texture_cache = 0x8011'2470u;       // u32: the record last loaded
inline constexpr uint32_t palette_mode = 0x8011'2490u;        // s32
} // namespace gamecode::view_drawing

namespace gamecode::frame_drawing {
inline constexpr uint32_t scene_lights = 0x800F'AEB0u;     // s32 level, then two lights from +0x08
inline constexpr uint32_t lighting_cap = 0x8002'3338u;     // s32
inline constexpr uint32_t frame_lights = 0x8010'BCA0u;     // the graphics interface's light layout
inline constexpr uint32_t lighting_flag = 0x800E'7DE1u;    // u8
inline constexpr uint32_t frame_parity = 0x8002'302Cu;     // s8
inline constexpr uint32_t cameras = 0x800E'79D0u;
inline constexpr uint32_t state_cache = 0x8011'1954u;
inline constexpr uint32_t widgets = 0x802F'6C00u;          // 32-byte HUD widget records
inline constexpr uint32_t widget_size = 32;
inline constexpr uint32_t widget_count = 0x800F'5444u;     // s32
inline constexpr uint32_t rows_per_load = 0x800C'A2F8u;    // u16 by row width in 64-bit words
inline constexpr uint32_t alpha_palette = 0x800C'A2C4u;    // 4 bytes, the last takes the alpha
// Widget fields.
inline constexpr uint32_t widget_word0 = 0x00;             // palette record, colour or routine argument
inline constexpr uint32_t widget_image = 0x04;             // image record, 0 colour, or the routine
inline constexpr uint32_t widget_bank = 0x08;              // u16: palette bank << 10
inline constexpr uint32_t widget_x = 0x0A, widget_y = 0x0C;
inline constexpr uint32_t widget_depth = 0x0E;
inline constexpr uint32_t widget_width = 0x10, widget_height = 0x12;
inline constexpr uint32_t widget_alpha = 0x14;
inline constexpr uint32_t widget_flags = 0x15;             // 0x80 routine, 0x08 top-down, 0x04 option 4
inline constexpr uint32_t widget_hidden = 0x16;            // s8
inline constexpr uint32_t widget_first_row = 0x18, widget_first_column = 0x1A;
inline constexpr uint32_t widget_last_row = 0x1C, widget_last_column = 0x1E;
} // namespace gamecode::frame_drawing
