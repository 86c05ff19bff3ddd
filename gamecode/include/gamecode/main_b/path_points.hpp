#pragma once
// Path points for putting a car back on the track: the main path (a loop of points), branch
// paths, the per-player respawn lanes and the node table that ties them together
// (main_c/path_file.hpp gives the records); the orientation of a car standing on the road at a
// path point, and the choice of the lane point nearest to one.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 table kind (0 lanes, else branches), a1 point index, a2 lane or branch (negative: the main
// path), a3 3x3 orientation out: on the road at the point, facing the next one.
GAMECODE_ROUTINE(path_point_orientation_8006D348);
GAMECODE_ROUTINE(respawn_lane_point_select_8006DB70);   // a0 car, a1 branch (negative: main), a2 point
GAMECODE_ROUTINE(respawn_lane_point_set_8006DA90);      // a0 car, a1 lane point
GAMECODE_ROUTINE(track_segment_lookup_8006DB00);        // a0 lane point, a1 lane -> v0 the next, wrapping
GAMECODE_ROUTINE(path_node_next_8006DDF4);              // a0 node -> v0 the next, wrapping

namespace gamecode::path_points {
// The node table is the path header's checkpoints: node n's main-path point is its spine
// crossing and its point on lane k its lane-k crossing.
inline constexpr uint32_t loop_start_node = 0x8010'BCEAu;   // s16: the node after the last one
inline constexpr uint32_t node_count = 0x8010'BCF0u;        // s16
inline constexpr uint32_t fixed_respawn_point = 0x8011'0BDCu;  // s16, a main-path point
// Constants of the game's data.
inline constexpr uint32_t lane_search_bound = 0x800C'F7F0u;    // f32: squared distance the search starts from
inline constexpr uint32_t heading_arcsine = 0x800C'F7B8u;      // the heading's arc sine constants
inline constexpr uint32_t heading_behind = 0x800C'F7E8u;       // f64: the turn for a point behind (pi)

// Player record fields the respawn sets besides the lane points.
inline constexpr uint32_t respawn_speed = 0x30C;   // f32, set to 20.0
inline constexpr uint32_t respawn_offset = 0x310;  // f32, set to 0.0
} // namespace gamecode::path_points
