#pragma once
// Race-side support of the frame: the screen objects' pool and update loop, the font selection
// every text routine starts with, the hand-off of a frame built outside the main loop to the
// scheduler, the display hold and framebuffer override for off-screen images, the per-frame
// callbacks, a random bit of a mask; the fog and far clip of a view from the track's fog zones;
// and once per frame the cameras' mirrored draw copies, the sky of each view and the start
// countdown's digits.
#include <cstdint>

#include "gamecode/frame_lists.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Fonts, frame hand-off and small front-end routines.
GAMECODE_ROUTINE(random_mask_bit_pick_800889BC);      // a0 mask index -> v0 bit (0 for an empty mask)
GAMECODE_ROUTINE(car_slot0_model_remove_80088B34);
GAMECODE_ROUTINE(frame_hold_clear_80088B60);
GAMECODE_ROUTINE(framebuffer_override_end_80088B6C);
GAMECODE_ROUTINE(frame_callbacks_run_80088B9C);
GAMECODE_ROUTINE(players_update_relay_80088C04);
GAMECODE_ROUTINE(font_select_80088C24);               // a0 font -> v0 previous font
GAMECODE_ROUTINE(frame_handoff_sync_80088C64);
GAMECODE_ROUTINE(frame_hold_set_80088D98);
GAMECODE_ROUTINE(framebuffer_override_begin_80088DA8); // a0 framebuffer

// The object pool and its update loop (a0 object, 0 for the cell selection = nothing).
GAMECODE_ROUTINE(object_chain_move_80080CB0);         // a0 first object, a1 dx, a2 dy
GAMECODE_ROUTINE(object_source_set_80080D40);         // a0 object, a1 source, a2 make the image
GAMECODE_ROUTINE(object_cell_select_80080DBC);        // a0 object, a1 cell, a2 width, a3 height
GAMECODE_ROUTINE(objects_update_80080F48);
GAMECODE_ROUTINE(object_pool_init_80081008);

// Fog zones.
GAMECODE_ROUTINE(view_fog_update_80081074);           // a0 view, a1 position (three f32)

// Camera copies, sky and countdown (a0 of the camera routines: camera 1 - (a0 & 1)).
GAMECODE_ROUTINE(camera_restore_80088AC8);
GAMECODE_ROUTINE(start_countdown_update_80088DF0);    // a0 nonzero while the countdown runs
GAMECODE_ROUTINE(sky_update_8008918C);                // a0 view
GAMECODE_ROUTINE(views_update_80089564);
GAMECODE_ROUTINE(camera_reset_8008965C);
GAMECODE_ROUTINE(camera_backup_800896CC);

namespace gamecode::frame_services {
// Fonts.
inline constexpr uint32_t current_font = 0x800D'402Cu;       // u8
inline constexpr uint32_t line_spacing = 0x800D'3E60u;       // s8
inline constexpr uint32_t letter_spacing = 0x800D'3E92u;     // s8
inline constexpr uint32_t font_table = 0x800B'EE88u;         // 16 bytes a font
inline constexpr uint32_t text_ready = 0x800B'EF54u;         // u8
inline constexpr uint32_t text_set_index = 0x800C'4618u;     // s32

// Frame hand-off.
inline constexpr uint32_t frame_callbacks = 0x800E'7C50u;    // u32[10]
inline constexpr uint32_t frame_callback_count = 10;
inline constexpr uint32_t display_index = 0x8002'302Cu;      // s8
inline constexpr uint32_t display_records = 0x800D'4060u;    // 128 bytes each
inline constexpr uint32_t display_framebuffer = 0x7C;
inline constexpr uint32_t saved_framebuffer = 0x800D'046Cu;
inline constexpr uint32_t frame_hold = 0x800B'CBB0u;         // u8
inline constexpr uint32_t scheduler_queue = 0x8002'2EC8u;
inline constexpr uint32_t frame_start_queue = 0x8002'2E90u;
inline constexpr uint32_t frame_started = 0x8002'305Du;      // u8
inline constexpr uint32_t frame_start_block = 0x8002'305Eu;  // u8
inline constexpr uint32_t handoff_pending = 0x8002'305Fu;    // u8
inline constexpr uint32_t list_pointers = frame_lists::display_list_head;  // u32[2]: head and end
inline constexpr uint32_t list_pointer_copies[2] = {0x8011'963Cu, 0x8011'984Cu};
inline constexpr uint16_t handoff_message = 2750;
inline constexpr uint32_t mask_table = 0x800C'F2D0u;
inline constexpr uint32_t car_slot0_root = 0x8017'E442u;     // s16

// Fog zones.
inline constexpr uint32_t fog_set = 0x800D'1FA8u;            // s8
inline constexpr uint32_t track_number = 0x8010'C3F0u;       // u8
inline constexpr uint32_t fog_row = 0x8024'F000u;            // s16
inline constexpr uint32_t lod_distance_far = 0x8011'0040u;   // f32
inline constexpr uint32_t base_fog_near = 0x800C'A258u;      // s16 [row][5]
inline constexpr uint32_t base_far_clip = 0x800C'A244u;      // s16 [row][5]
inline constexpr uint32_t base_lod_distance = 0x800C'A210u;  // f32 [row][5]
inline constexpr uint32_t fog_zone_lists = 0x800C'A1F8u;     // u32 per track
inline constexpr uint32_t fog_zone_size = 12;                // s16 x, z, radius, fog near, fog far, far clip

// Cameras, sky and countdown.
inline constexpr uint32_t cameras = 0x800E'79D0u;            // 64 bytes each
inline constexpr uint32_t camera_size = 64;
inline constexpr uint32_t draw_copies = 0x8024'00F0u;
inline constexpr uint32_t camera_backups = 0x800E'7D60u;
inline constexpr uint32_t camera_modes = 0x8024'0380u;       // u8 per camera
inline constexpr uint32_t camera_mode_backups = 0x800E'7DF0u;
inline constexpr uint32_t identity_matrix = 0x800C'A27Cu;
inline constexpr uint32_t view_count = 0x8010'C3ECu;         // s16
inline constexpr uint32_t pause_flag = 0x8002'305Cu;         // s8
inline constexpr uint32_t countdown = 0x8010'C014u;          // s16
inline constexpr uint32_t countdown_shown = 0x8010'C05Cu;    // u16
inline constexpr uint32_t countdown_image = 0x8010'C050u;    // u16 handle
inline constexpr uint32_t countdown_base = 0x8010'C034u;     // f32
inline constexpr uint32_t countdown_end = 0x8010'C204u;      // f32
inline constexpr uint32_t countdown_offset = 0x800C'FB5Cu;   // f32
inline constexpr uint32_t game_clock = 0x8011'7488u;         // f32
inline constexpr uint32_t countdown_quads = 0x8024'0340u;    // u32 per view
inline constexpr uint32_t countdown_template = 0x800C'17A8u;
inline constexpr uint32_t countdown_vertices = 0x800C'17ACu; // four f32[3]
inline constexpr uint32_t first_digit_name = 0x800C'B3C0u;
inline constexpr uint32_t digit_name_format = 0x800C'B3C8u;
inline constexpr uint32_t model_bank_count = 0x800D'5788u;   // u8
inline constexpr uint32_t sky_models = 0x8024'09A0u;         // u32 per view
inline constexpr uint32_t sky_blocks = 0x8024'09B0u;         // 96 bytes per view; word 0 = strips
inline constexpr uint32_t sky_offsets_s = 0x8024'0B30u;
inline constexpr uint32_t sky_offsets_t = 0x8024'0B40u;
inline constexpr uint32_t sky_camera_x = 0x8024'0B50u;
inline constexpr uint32_t sky_camera_z = 0x8024'0B60u;
inline constexpr uint32_t sky_drift_speeds = 0x800C'1D14u;   // f32 per track
inline constexpr uint32_t sky_parallax = 0x800C'1D44u;       // f32 per track
inline constexpr uint32_t drift_direction = 0x8010'D388u;    // s8
inline constexpr uint32_t clock_step = 0x8002'3028u;         // f32
inline constexpr uint32_t sky_fade_slope = 0x800C'FB60u;
inline constexpr uint32_t sky_parallax_divisor = 0x800C'FB64u;
inline constexpr uint32_t screen_layout = 0x800D'1FA8u;      // s8
inline constexpr uint32_t sky_strip_vertices = 0x800C'1CB4u; // s8 [strip][4]
inline constexpr uint32_t sky_template_positions = 0x800C'1AA4u;
inline constexpr uint32_t sky_template_coords = 0x800C'1BD0u;
inline constexpr uint32_t sky_template_alpha = 0x800C'1C98u;
inline constexpr uint32_t sky_strip_count = 24;
inline constexpr uint32_t sky_strip_size = 88;
inline constexpr uint16_t sky_fade = 0x100;
} // namespace gamecode::frame_services

namespace gamecode::object_pool {
inline constexpr uint32_t objects = 0x802F'0000u;          // 64-byte game object records
inline constexpr uint32_t size = 64;
inline constexpr uint32_t capacity = 400;
inline constexpr uint32_t active_list = 0x802F'6400u;      // u32 per record, the first N active
inline constexpr uint32_t active_count = 0x8012'5A58u;     // s32 N
inline constexpr uint32_t model_bank_count = 0x800D'5788u; // u8
// Object fields.
inline constexpr uint32_t source = 0x00;                   // u32, -1: the callback is not run
inline constexpr uint32_t image = 0x08;                    // u32 image record (u16 width at +0x10)
inline constexpr uint32_t image_parameters = 0x0C;
inline constexpr uint32_t x = 0x0E, y = 0x10;              // s16
inline constexpr uint32_t from_right = 0x19;               // u8: cells counted from the right
inline constexpr uint32_t first_row = 0x1C, last_row = 0x1E, first_column = 0x20, last_column = 0x22;
inline constexpr uint32_t callback = 0x28;                 // u32 game routine, 0 none
inline constexpr uint32_t next = 0x3C;                     // u32 next object of a chain
} // namespace gamecode::object_pool
