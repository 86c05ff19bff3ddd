#pragma once
// Readers of the loaded route records (path header, gates, spine, branches, drone lanes) and the
// host forms of the route routines that the route code calls among itself. Everything is read
// from game memory on every call.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "ozarur/game_memory.hpp"

namespace gamecode::route {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace ph = path_header;
namespace pc = path_checkpoint;
namespace rn = route_network;
namespace rb = route_branch;
namespace rg = route_globals;

// --- Path header and gates ---------------------------------------------------------------------
inline int32_t header_s16(uint8_t* rdram, uint32_t field) { return s16_at(rdram, ph::address + field); }
inline int32_t loop_start(uint8_t* rdram) { return header_s16(rdram, ph::loop_start_checkpoint); }
inline int32_t flag1_gate(uint8_t* rdram) { return header_s16(rdram, ph::flag1_checkpoint); }
inline int32_t flag2_gate(uint8_t* rdram) { return header_s16(rdram, ph::flag2_checkpoint); }
inline int32_t gate_count(uint8_t* rdram) { return header_s16(rdram, ph::checkpoint_count); }
inline uint32_t gate(int32_t g) { return pc::address(uint32_t(g)); }
inline uint32_t crossing_address(int32_t g, uint32_t slot) { return gate(g) + pc::crossings + 2 * slot; }
inline int32_t crossing(uint8_t* rdram, int32_t g, uint32_t slot) { return s16_at(rdram, crossing_address(g, slot)); }
inline void set_crossing(uint8_t* rdram, int32_t g, uint32_t slot, int32_t v) {
    game_half(rdram, crossing_address(g, slot)) = uint16_t(v);
}
// The gate after g: the loop-start gate follows the last one.
inline int32_t gate_next(uint8_t* rdram, int32_t g) { return g + 1 == gate_count(rdram) ? loop_start(rdram) : g + 1; }

// Crossing slots of a path: the spine, lane k, branch b.
inline constexpr uint32_t spine_slot = pc::crossing_spine;
inline uint32_t lane_slot(int32_t k) { return pc::crossing_first_lane + uint32_t(k); }
inline uint32_t branch_slot(int32_t b) { return pc::crossing_first_branch + uint32_t(b); }

// --- Spine and branches --------------------------------------------------------------------------
inline int32_t spine_count(uint8_t* rdram) { return game_half(rdram, rn::address + rn::spine_count); }
inline uint32_t spine_points(uint8_t* rdram) { return game_word(rdram, rn::address + rn::spine_points); }
inline int32_t branch_count(uint8_t* rdram) { return game_byte(rdram, rn::address + rn::branch_count); }
inline uint32_t branch(uint8_t* rdram, int32_t b) {
    return game_word(rdram, rn::address + rn::branches) + rb::size * uint32_t(b);
}
inline int32_t branch_flag(uint8_t* rdram, int32_t b) { return game_byte(rdram, branch(rdram, b) + rb::flag); }
inline int32_t branch_from_path(uint8_t* rdram, int32_t b) { return s8_at(rdram, branch(rdram, b) + rb::from_path); }
inline int32_t branch_from_index(uint8_t* rdram, int32_t b) { return game_half(rdram, branch(rdram, b) + rb::from_index); }
inline int32_t branch_to_path(uint8_t* rdram, int32_t b) { return s8_at(rdram, branch(rdram, b) + rb::to_path); }
inline int32_t branch_to_index(uint8_t* rdram, int32_t b) { return game_half(rdram, branch(rdram, b) + rb::to_index); }
inline int32_t branch_points_count(uint8_t* rdram, int32_t b) { return game_half(rdram, branch(rdram, b) + rb::point_count); }
inline uint32_t branch_points(uint8_t* rdram, int32_t b) { return game_word(rdram, branch(rdram, b) + rb::points); }

// Points of a route path (-1 the spine) and the address of its point i.
inline int32_t path_count(uint8_t* rdram, int32_t path) {
    return path < 0 ? spine_count(rdram) : branch_points_count(rdram, path);
}
inline uint32_t route_point_address(uint8_t* rdram, int32_t path, int32_t i) {
    return (path < 0 ? spine_points(rdram) : branch_points(rdram, path)) + route_point::size * uint32_t(i);
}

// --- Drone lanes ---------------------------------------------------------------------------------
inline int32_t lane_count(uint8_t* rdram, int32_t k) { return game_half(rdram, drone_lane::lane(uint32_t(k)) + drone_lane::point_count); }
inline uint32_t lane_point_address(uint8_t* rdram, int32_t k, int32_t i) {
    return game_word(rdram, drone_lane::lane(uint32_t(k)) + drone_lane::points) + lane_point::size * uint32_t(i);
}

// s16 x, y, z of a route or lane point as floats.
struct Point {
    float x, y, z;
};
inline Point point_at(uint8_t* rdram, uint32_t p) {
    return {float(s16_at(rdram, p)), float(s16_at(rdram, p + 2)), float(s16_at(rdram, p + 4))};
}
inline float distance_squared(Point a, Point b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// --- Route positions (host forms of the route position routines) ---------------------------------
struct Position {
    int32_t path;
    int32_t index;
};
Position point_next(uint8_t* rdram, Position at);
// Nearest point to the s16 x, y, z at `query`, the first of equals; 0 when none is nearer than
// the search's start value.
int32_t spine_nearest(uint8_t* rdram, uint32_t query);
int32_t lane_nearest(uint8_t* rdram, uint32_t query, int32_t lane);
// `route`: a route position (spine or branch); otherwise `at.path` is a drone lane.
Position advance(uint8_t* rdram, bool route, Position at, int32_t n);
int32_t points_to_checkpoint(uint8_t* rdram, bool route, Position at, int32_t g);
Position retreat(uint8_t* rdram, Position at, int32_t n);
bool path_visit(uint8_t* rdram, int32_t path, int32_t depth);
// The walks to the spine: `index` gets the arrival index, `steps` the step sum (reset at depth 0).
bool walk_back(uint8_t* rdram, int32_t path, int32_t i, int32_t depth, int32_t& index, int32_t& steps);
bool walk_forward(uint8_t* rdram, int32_t path, int32_t i, bool stop_on_kept, int32_t depth, Position& arrival,
                  int32_t& steps);

// --- Derived route data --------------------------------------------------------------------------
float spine_distance(uint8_t* rdram, int32_t from, int32_t to);
// route_point_nearest: the nearest spine or branch point to `query` leaving out branch `skip`.
Position route_nearest(uint8_t* rdram, uint32_t query, int32_t skip, bool start);
bool checkpoint_section_find(uint8_t* rdram, int32_t path, int32_t i, int32_t depth, int32_t& result);
bool project_to_spine(uint8_t* rdram, Position at, bool keep, int32_t depth, Position& result);

} // namespace gamecode::route
