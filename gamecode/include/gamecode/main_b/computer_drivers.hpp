#pragma once
// The computer driver of a car: its position on one segment of a drone lane, the choice of lane
// (one computer car every half second, in turn), the target speed and look-ahead point taken
// from the lane, the traffic step that turns the look-ahead point into an aim in the car's frame
// and slows the car for the cars ahead, and the throttle, brake and steering that follow.
//
// Register arguments: lane_point_nearest takes a1 node, a2 point, t0 lane, t2 current lane and
// t5 current lane point; drone_lane_update takes s5 car and s6 its drone state; drone_target_adjust
// takes s7 player index. Only the driver itself loads them.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Lanes and lane choice.
GAMECODE_ROUTINE(vec2_normalize_80074008);       // a0 (x, z) -> unit, (1, 0) for zero; f0 the length
GAMECODE_ROUTINE(empty_routine_80074060);
GAMECODE_ROUTINE(lane_point_nearest_80074068);   // registers above -> v0 lane point of lane t0
GAMECODE_ROUTINE(drone_lane_update_80074284);    // a0 choice allowed (low byte), s5, s6
GAMECODE_ROUTINE(lane_point_prev_800748E8);      // a0 lane point, a1 lane -> v0 the point before
GAMECODE_ROUTINE(empty_routine_80074988);
// Driving.
GAMECODE_ROUTINE(drone_drive_80074990);          // a0 car
// Traffic and lane modes.
GAMECODE_ROUTINE(drone_target_adjust_80071FBC);  // s7 player index

// The 44-byte computer-driver state at player_record::drone_state (offsets within it). The
// respawn code shares its lane record (clock, lane point, lane).
namespace gamecode::drone_state {
inline constexpr uint32_t along = 0x00;               // f32: along the segment from its first point
inline constexpr uint32_t lateral = 0x04;             // f32: signed distance from the segment's line
inline constexpr uint32_t next_turn = 0x08;           // f32: the bend of the next segment
inline constexpr uint32_t segment_length = 0x0C;      // f32, horizontal
inline constexpr uint32_t target_speed = 0x10;        // f32
inline constexpr uint32_t aim = 0x14;                 // f32[3]: world point, then the aim in the car frame
inline constexpr uint32_t respawn_clock = 0x20;       // f32: game time the lane point was entered
inline constexpr uint32_t respawn_lane_point = 0x24;  // s16: the segment's first point
inline constexpr uint32_t node_lane_point = 0x26;     // s16: >= 0 restarts the clock at the next update
inline constexpr uint32_t respawn_lane = 0x28;        // s16
inline constexpr uint32_t preferred_lane = 0x2A;      // s16
} // namespace gamecode::drone_state

namespace gamecode::computer_drivers {
// The node table (the path header's checkpoints): node n's point on lane k is the s16 at
// node_lane_points + 80 n + 2 k. The last node is recognised by comparing n + 1 with the header's
// first halfword (kept as the game has it), the loop start node is the s16 after it.
inline constexpr uint32_t node_lane_points = 0x8010'BD18u;
inline constexpr uint32_t node_size = 80;
inline constexpr uint32_t last_node_mark = 0x8010'BCE8u;   // s16
inline constexpr uint32_t loop_start_node = 0x8010'BCEAu;  // s16

// Turn order of the lane choice.
inline constexpr uint32_t drone_turn_count = 0x800E'79BAu;      // s16
inline constexpr uint32_t drone_path_node_index = 0x800D'8FBCu; // s16: -1 any
inline constexpr uint32_t drone_path_progress = 0x800D'97E0u;   // f32: time of the last choice
inline constexpr uint32_t drone_turn_list = 0x800E'7AE0u;       // s16 player indices

// Driving: the speed class and its tables, the per-player integrators and the debug text.
inline constexpr uint32_t drone_speed_class = 0x800E'7D22u;     // s8, 0..3
inline constexpr uint32_t drone_slope_factor = 0x800C'3FECu;    // f32[4]
inline constexpr uint32_t drone_min_speed = 0x800C'3FFCu;       // f32[4]
inline constexpr uint32_t drone_steer = 0x800D'57B0u;           // f32 per player
inline constexpr uint32_t drone_brake = 0x800D'57D8u;           // f32 per player
inline constexpr uint32_t drone_throttle = 0x800D'57F8u;        // f32 per player
inline constexpr uint32_t drone_debug_text = 0x800C'C0CCu;
inline constexpr uint8_t wheel_stuck_state = 40;                 // wheel state code that cuts the pedals

// Traffic: the aims kept per player (12 bytes each) and the number of car records scanned.
inline constexpr uint32_t drone_aim_prev = 0x800D'5818u;
inline constexpr uint32_t drone_aim_raw = 0x800D'5880u;
inline constexpr uint32_t car_slot_count = 0x8010'C15Au;        // s8
inline constexpr uint32_t traffic_factor_slot = 0x134;         // drone_target_adjust's frame: m

// Constants of the game's data.
inline constexpr uint32_t search_bound = 0x800C'F8C8u;          // f32 B0, squared
inline constexpr uint32_t moving_threshold = 0x800C'F8CCu;      // f32 Vm, squared speed
inline constexpr uint32_t speed_match_window = 0x800C'F8D0u;    // f32 Ws
inline constexpr uint32_t shortest_scored_segment = 0x800C'F8D4u;  // f32 Ls
inline constexpr uint32_t distance_score_slope = 0x800C'F8D8u;  // f32 Kd
inline constexpr uint32_t choice_speed_unit = 0x800C'F8DCu;     // f32 Ks

inline constexpr uint32_t drive_speed_unit = 0x800C'F8E0u;      // f32 Kv
inline constexpr uint32_t lateral_dead_zone = 0x800C'F8E4u;     // f32 Ld
inline constexpr uint32_t far_off_lane_factor = 0x800C'F8E8u;   // f32 Lf
inline constexpr uint32_t lateral_slowdown = 0x800C'F8ECu;      // f32 Lq
inline constexpr uint32_t shortest_look_ahead = 0x800C'F8F0u;   // f32
inline constexpr uint32_t target_speed_scale = 0x800C'F8F4u;    // f32 Kt
inline constexpr uint32_t throttle_gain = 0x800C'F8F8u;         // f32 Kg
inline constexpr uint32_t steer_aim_scale = 0x800C'F8FCu;       // f32 Ka
inline constexpr uint32_t steer_angle_limit = 0x800C'F900u;     // f32 Amax
inline constexpr uint32_t steer_gain = 0x800C'F904u;            // f32 Kw

inline constexpr uint32_t traffic_min_speed = 0x800C'F88Cu;     // f32 Vt
inline constexpr uint32_t traffic_speed_unit = 0x800C'F890u;    // f32 Kc
inline constexpr uint32_t slow_sideways_factor = 0x800C'F894u;  // f32 Kx
inline constexpr uint32_t traffic_range_sq = 0x800C'F898u;      // f32 Rr
inline constexpr uint32_t middle_band_slope = 0x800C'F8A0u;     // f64 Kd
inline constexpr uint32_t close_car_factor = 0x800C'F8A8u;      // f32 Kn
inline constexpr uint32_t strong_avoidance = 0x800C'F8ACu;      // f32 Ka
inline constexpr uint32_t lane_mode_factors = 0x800C'F8B0u;     // f32 K0, K5, K2, K1a, K1b, K1s
} // namespace gamecode::computer_drivers
