#pragma once
// Views and lights: the four 84-byte view records (where a player's screen lies, its projection,
// near and far, ambient light and fog), the screen layout of one or two views with the race
// rules' hooks that add more, projection of world points, and the two-light list the front-end
// screens build. The frame draw reads both tables every frame.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Lights (a0..a3 as the game passes them; float levels travel as bits in integer registers).
GAMECODE_ROUTINE(lights_clear_800539E0);          // light_count = -1
GAMECODE_ROUTINE(light_set_800539F0);             // a0 index, a1 direction or 0, a2 colour or 0, a3 kind
GAMECODE_ROUTINE(view_ambient_set_80053A6C);      // a0 view, a1 level bits, a2 colour or 0
GAMECODE_ROUTINE(lights_reset_80053AF4);          // f12 level
GAMECODE_ROUTINE(light_add_80053B60);             // a0 direction, a1 colour, a2 kind -> v0 index
GAMECODE_ROUTINE(callback_true_80053BCC);         // a0..a3 to the caller's home slots -> v0 = 1

// Views.
GAMECODE_ROUTINE(fill_color_set_80054414);        // a0 colour (low half)
GAMECODE_ROUTINE(view_record_get_80054430);       // a0 view -> v0 record
GAMECODE_ROUTINE(view_project_point_800544E8);    // a0 view, a1 point, a2 camera, a3 out or 0, sp+16 screen
GAMECODE_ROUTINE(view_viewport_set_800546B0);     // a0 view, a1 viewport, a2 scissor
GAMECODE_ROUTINE(rect_halves_set_800546DC);       // a0 rect, a1 x0, a2 y0, a3 x1, sp+16 y1
GAMECODE_ROUTINE(view_projection_set_80054A50);   // a0 view, a1 fov, a2 override, a3 width, sp+16.. h, cx, cy
GAMECODE_ROUTINE(viewport_setup_80054BB0);        // a0 views -> v0 view_split
GAMECODE_ROUTINE(view_count_set_80054DA0);        // a0 count -> v0
GAMECODE_ROUTINE(view_fog_set_80054DCC);          // a0 near, a1 far, a2 r, a3 g, sp+16 b, +20 a, +24 view
GAMECODE_ROUTINE(view_restore_80054E5C);          // a0 view (0 or 1)
GAMECODE_ROUTINE(view_save_80054EA8);             // a0 view (0 or 1)
GAMECODE_ROUTINE(view_init_80054EF4);             // a0 view, a1 viewport, a2 scissor, a3 fov, sp+16.. override, w, h, cx, cy

namespace gamecode::view_record {
inline constexpr uint32_t table = 0x8024'01F0u;
inline constexpr uint32_t size = 84;
inline constexpr uint32_t count = 4;
constexpr uint32_t address(uint32_t view) { return table + size * view; }

inline constexpr uint32_t viewport = 0x00;          // u32: 16-byte viewport record
inline constexpr uint32_t scissor = 0x04;           // u32: four s16 x0, y0, x1, y1
inline constexpr uint32_t projection_kind = 0x08;   // s32: 0 degrees given, 1 defaults
inline constexpr uint32_t fov_x = 0x0C;             // f32 radians
inline constexpr uint32_t fov_y = 0x10;
inline constexpr uint32_t tan_half_x = 0x14;
inline constexpr uint32_t tan_half_y = 0x18;
inline constexpr uint32_t scale_x = 0x1C;           // 0.5 / tan_half_x
inline constexpr uint32_t scale_y = 0x20;
inline constexpr uint32_t view_width = 0x24;        // f32 pixels
inline constexpr uint32_t view_height = 0x28;
inline constexpr uint32_t center_x = 0x2C;
inline constexpr uint32_t center_y = 0x30;
inline constexpr uint32_t near = 0x34;
inline constexpr uint32_t far = 0x38;
inline constexpr uint32_t ambient_level = 0x3C;
inline constexpr uint32_t ambient_color = 0x40;     // f32 r, g, b
inline constexpr uint32_t fog_near = 0x4C;          // s16
inline constexpr uint32_t fog_far = 0x4E;           // s16
inline constexpr uint32_t fog_color = 0x50;         // u8 r, g, b, a

// Viewport records of the game's layouts.
inline constexpr uint32_t viewport_full = 0x800C'A2C8u;
inline constexpr uint32_t viewport_top = 0x800C'A2D8u;
inline constexpr uint32_t viewport_bottom = 0x800C'A2E8u;

// Globals.
inline constexpr uint32_t view_count = 0x800E'7D39u;        // u8
inline constexpr uint32_t view_split = 0x800E'7D51u;        // u8
inline constexpr uint32_t view_fov = 0x8002'2FE8u;          // f32 degrees
inline constexpr uint32_t fill_color = 0x8002'3000u;        // u32: the 16-bit colour twice
inline constexpr uint32_t screen_margin_x = 0x8002'3058u;   // s16
inline constexpr uint32_t screen_margin_y = 0x8002'305Au;   // s16
inline constexpr uint32_t save_area = 0x8010'BBF0u;         // two records
inline constexpr uint32_t screen_rect_full = 0x8010'BCE0u;  // s16[4]
inline constexpr uint32_t screen_rect_top = 0x8010'C018u;
inline constexpr uint32_t screen_rect_bottom = 0x8010'C028u;
inline constexpr uint32_t far_plane = 0x8011'0040u;         // f32

// Constants of the game's data.
inline constexpr uint32_t project_x_bound = 0x800C'F3C4u;   // f32: above it x saturates
inline constexpr uint32_t project_y_bound = 0x800C'F3C8u;
inline constexpr uint32_t degrees_to_radians_x = 0x800C'F430u;
inline constexpr uint32_t degrees_to_radians_y = 0x800C'F434u;
inline constexpr uint32_t default_fov = 0x800C'F438u;      // radians, both axes
} // namespace gamecode::view_record

namespace gamecode::lights {
inline constexpr uint32_t table = 0x800F'AEB8u;
inline constexpr uint32_t size = 28;
inline constexpr uint32_t capacity = 2;             // polygon_count follows the second record
inline constexpr uint32_t direction = 0x00;         // f32 x, y, z
inline constexpr uint32_t color = 0x0C;             // f32 r, g, b
inline constexpr uint32_t kind = 0x18;              // s16
inline constexpr uint32_t light_count = 0x800F'AEB0u;        // s32, -1 = not started
inline constexpr uint32_t unstarted_level = 0x800C'F3A0u;    // f32
} // namespace gamecode::lights
