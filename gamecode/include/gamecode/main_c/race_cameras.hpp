#pragma once
// The race cameras: each view's camera state, the steps every camera mode shares (the car model
// placed, the chase offset, the smoothed look-at, the reset to the default chase view), the
// player's chase camera of modes 1 to 3, the special views of modes 4 to 10, the sweep that
// keeps a camera point out of the track's collision polygons, and the per-frame snapshot of the
// eight cars that the drawing and the cameras read.
//
// The camera dispatcher of the game's flow runs one mode function per view and frame, after the
// race flow took the snapshot; the chase offset takes its arguments in saved registers.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Camera collision sweep: a0 start node (0 none), a1 wanted point, a2 current point, a3 anchor;
// stack +0x10 orientation to re-aim, +0x14 step budget -> v0 the last lookup's node (never 0).
// Its 360-byte frame holds the step's end at sp + 0xCC and its index buffer at sp + 0x108.
GAMECODE_ROUTINE(camera_collision_sweep_8008BDC0);

// Car render snapshot.
GAMECODE_ROUTINE(car_render_snapshot_update_8009A264);
GAMECODE_ROUTINE(step_flag_set_8009ABB0);
GAMECODE_ROUTINE(step_flag_clear_8009ABC4);
GAMECODE_ROUTINE(empty_routine_8009ABD4);

// Race camera state, look-at and chase (a0 car object record unless named).
GAMECODE_ROUTINE(car_instance_transform_apply_8009ABDC);  // a1 position, a2 matrix
GAMECODE_ROUTINE(camera_look_at_update_8009AC74);        // a1 target, a2 matrix or 0, a3 offset
GAMECODE_ROUTINE(camera_chase_offset_8009B180);          // s0 record, f22 distance, f26 height, s4 result
GAMECODE_ROUTINE(camera_chase_reset_8009B480);
GAMECODE_ROUTINE(camera_chase_8009C228);                 // a1 target

// Special views.
GAMECODE_ROUTINE(camera_path_follow_8009AE54);   // a0 0 start, a1 record, a2 target, a3 matrix or 0
GAMECODE_ROUTINE(camera_flyby_8009B5B0);         // a0 0 start, a1 record, a2 target, a3 matrix or 0
GAMECODE_ROUTINE(camera_fixed_point_8009BAC0);   // a0 0 start, a1 record, a2 target, a3 matrix or 0
GAMECODE_ROUTINE(camera_orbit_8009BB9C);         // a0 record, a1 target, a2 matrix or 0
GAMECODE_ROUTINE(camera_trailing_8009BE90);      // a0 record, a1 target, a2 matrix
GAMECODE_ROUTINE(camera_near_chase_8009C050);    // a0 record, a1 position, a2 matrix, a3 target

namespace gamecode::race_cameras {
// Camera collision sweep.
inline constexpr uint32_t sweep_frame_size = 360;
inline constexpr uint32_t sweep_step_end = 0xCC;      // f32[3] in the frame
inline constexpr uint32_t sweep_own_buffer = 0x108;   // u16[36] in the frame
inline constexpr uint32_t sweep_bias_x = 0x800C'FBACu, sweep_bias_z = 0x800C'FBB0u;  // game data

// Car object record fields of the camera.
inline constexpr uint32_t race_car = 0x346;           // s8: its race car record
inline constexpr uint32_t view = 0x347;               // s8: view 0..3
inline constexpr uint32_t camera_mode = 0x348;        // s8: 0..10
inline constexpr uint32_t chosen_mode = 0x349;        // s8: last player-selectable mode
inline constexpr uint32_t matrix_a = 0x24, matrix_b = 0x48;   // f32[9]

// Per-view state, v = 0..3.
inline constexpr uint32_t records = 0x8024'0390u;     // 48 bytes: right, up, forward rows, position
inline constexpr uint32_t record_size = 48;
constexpr uint32_t record_address(uint32_t v) { return records + record_size * v; }
inline constexpr uint32_t right_row = 0x00, up_row = 0x0C, forward_row = 0x18, position = 0x24;
inline constexpr uint32_t just_reset = 0x8024'0460u;  // u8
inline constexpr uint32_t view_value = 0x8024'0470u;  // f32
inline constexpr uint32_t height = 0x8024'04B0u;      // f32
inline constexpr uint32_t distance = 0x8024'04C0u;    // f32
inline constexpr uint32_t look_blend = 0x8024'04D0u;  // f32
inline constexpr uint32_t blend_source = 0x8024'04E0u;  // f32
inline constexpr uint32_t chase_direction = 0x8024'0520u;  // f32[3]
inline constexpr uint32_t chase_up = 0x8024'0550u;         // f32[3]
inline constexpr uint32_t direction_factor = 0x8024'0580u; // f32
inline constexpr uint32_t up_factor = 0x8024'0590u;        // f32
inline constexpr uint32_t view_state = 0x800E'7BD2u;       // u8
inline constexpr uint32_t fixed_point = 0x8024'05A0u;      // f32[3]
inline constexpr uint32_t flyby_counter = 0x8024'05D0u;    // s16: -1 not started, 0 phase over
inline constexpr uint32_t flyby_position = 0x8024'05E0u;   // f32[3]
inline constexpr uint32_t flyby_velocity = 0x8024'0610u;   // f32[3]
inline constexpr uint32_t flyby_gliding = 0x8024'0640u;    // u8
inline constexpr uint32_t lane_number = 0x8024'0650u;      // s16
inline constexpr uint32_t lane_point = 0x8024'0660u;       // s16
inline constexpr uint32_t lane_start_point = 0x8011'74E8u; // s16
inline constexpr uint32_t lane_start_time = 0x8024'0670u;  // f32
inline constexpr uint32_t lane_passed = 0x8024'0680u;      // f32
inline constexpr uint32_t orbit_state = 0x800B'FC50u;      // u8 per race car
inline constexpr uint32_t orbit_start = 0x800B'FC30u;      // f32 per race car

// Globals.
inline constexpr uint32_t race_clock = 0x8011'7488u;       // f32 seconds
inline constexpr uint32_t tick_step = 0x8002'3028u;        // f32 seconds
inline constexpr uint32_t retraces = 0x8002'301Cu;         // s32 per frame
inline constexpr uint32_t frame_scale = 0x8010'C43Cu;      // u8 cheat
inline constexpr uint32_t frame_scale_factors = 0x800B'FC80u;  // f32 per cheat value
inline constexpr uint32_t camera_words = 0x800E'7A00u;     // u32, 64 bytes a view: the sweep's node
inline constexpr uint32_t world_up = 0x800C'A2ACu, fallback_right = 0x800C'A2B8u;
inline constexpr uint32_t lanes = 0x8011'0020u;            // 8 bytes a lane, +4 its points
} // namespace gamecode::race_cameras
