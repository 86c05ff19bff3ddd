#pragma once
// A track's path file (gates, spine, branches and the four drone lanes) and the fixed route
// records the route set-up fills from it. The model bank loader leaves the file's address in
// `path_file_address`; the program's track converters write files of this exact byte layout.
//
// The file is big-endian bytes and its later parts are not aligned: read it byte by byte.
// Offsets only, through the game-memory accessors.
#include <cstdint>

namespace gamecode::path_file {

// --- The file --------------------------------------------------------------------------------------------------
inline constexpr uint32_t path_header = 0x000;      // 812 bytes, copied whole to the path header record
inline constexpr uint32_t route_network = 0x32C;    // 16 bytes, copied whole to the route network record
inline constexpr uint32_t route_branches = 0x33C;   // 16 x branch count, used in place
// Then: u16 total route points; spine points (6 bytes each); each branch's points in branch
// order; then four times an 8-byte drone lane header followed by its 8-byte lane points. The
// file's own address words are never used: the route loader computes every address.
inline constexpr uint32_t route_point_size = 6;
inline constexpr uint32_t lane_header_size = 8;
inline constexpr uint32_t lane_point_size = 8;
inline constexpr uint32_t lane_count = 4;
inline constexpr uint32_t max_checkpoints = 10;
inline constexpr uint32_t max_branches = 15;

inline constexpr uint32_t path_file_address = 0x800D'575Cu;  // u32, set by the model bank loader

} // namespace gamecode::path_file

// 812 bytes at 0x8010BCE8, the file's first 812 bytes.
namespace gamecode::path_header {
inline constexpr uint32_t address = 0x8010'BCE8u;
inline constexpr uint32_t size = 812;
inline constexpr uint32_t start_time = 0x00;         // s16, seconds
inline constexpr uint32_t loop_start_checkpoint = 0x02;  // s16: first checkpoint with flag 4, else 0
inline constexpr uint32_t flag1_checkpoint = 0x04;   // s16: first with flag 1, else 0 (laps)
inline constexpr uint32_t flag2_checkpoint = 0x06;   // s16: first with flag 2, else 0
inline constexpr uint32_t checkpoint_count = 0x08;   // s16, 1..10
inline constexpr uint32_t unused = 0x0A;             // s16, left as the file has it
inline constexpr uint32_t checkpoints = 0x0C;        // path_checkpoint[10]
} // namespace gamecode::path_header

// 80 bytes; checkpoint i at 0x8010BCF4 + 80 i.
namespace gamecode::path_checkpoint {
inline constexpr uint32_t size = 80;
constexpr uint32_t address(uint32_t i) { return path_header::address + path_header::checkpoints + size * i; }
inline constexpr uint32_t centre = 0x00;             // f32[3]
inline constexpr uint32_t direction = 0x0C;          // f32[3], unit, the race direction
inline constexpr uint32_t reach = 0x18;              // s32: largest squared horizontal distance
inline constexpr uint32_t flags = 0x1C;              // s16: 1, 2, 4
inline constexpr uint32_t first_lap_time = 0x1E;     // s16, seconds
inline constexpr uint32_t later_lap_time = 0x20;     // s16, seconds
inline constexpr uint32_t crossings = 0x22;          // s16[20]: spine, lanes 0..3, branches 0..14
inline constexpr uint32_t crossing_count = 20;
inline constexpr uint32_t unused = 0x4A;             // 2 bytes, left as the file has them
inline constexpr uint32_t spine_length = 0x4C;       // f32
inline constexpr uint32_t crossing_spine = 0;
inline constexpr uint32_t crossing_first_lane = 1;
inline constexpr uint32_t crossing_first_branch = 5;
inline constexpr uint16_t flag_lap = 1;
inline constexpr uint16_t flag_second = 2;
inline constexpr uint16_t flag_loop_start = 4;
} // namespace gamecode::path_checkpoint

// 16 bytes at 0x80111940.
namespace gamecode::route_network {
inline constexpr uint32_t address = 0x8011'1940u;
inline constexpr uint32_t size = 16;
inline constexpr uint32_t spine_count = 0x0;         // u16, at least 2
inline constexpr uint32_t spine_points = 0x4;        // u32: first spine route point
inline constexpr uint32_t branch_count = 0x8;        // u8, at most 15
inline constexpr uint32_t branches = 0xC;            // u32: first branch record, 0 none
} // namespace gamecode::route_network

// 16 bytes; branch b at the address in 0x8011194C + 16 b.
namespace gamecode::route_branch {
inline constexpr uint32_t size = 16;
inline constexpr uint32_t flag = 0x0;                // u8: nonzero kept; 2 an arena branch
inline constexpr uint32_t from_path = 0x1;           // s8: -1 spine, else a branch
inline constexpr uint32_t from_index = 0x2;          // u16
inline constexpr uint32_t to_path = 0x4;             // s8
inline constexpr uint32_t to_index = 0x6;            // u16
inline constexpr uint32_t checkpoint = 0x8;          // s8: last gate passed before it, -1 none
inline constexpr uint32_t point_count = 0xA;         // u16, at least 2
inline constexpr uint32_t points = 0xC;              // u32: first route point
inline constexpr uint8_t kept = 1;
inline constexpr uint8_t arena = 2;
} // namespace gamecode::route_branch

// A route point: s16 x, y, z. A route position is (path, index): path -1 the spine, 0..14 a branch.
namespace gamecode::route_point {
inline constexpr uint32_t size = 6;
inline constexpr uint32_t x = 0, y = 2, z = 4;
inline constexpr int32_t spine_path = -1;
} // namespace gamecode::route_point

// 8 bytes; lane k = 0..3 at 0x80110020 + 8 k.
namespace gamecode::drone_lane {
inline constexpr uint32_t address = 0x8011'0020u;
inline constexpr uint32_t size = 8;
constexpr uint32_t lane(uint32_t k) { return address + size * k; }
inline constexpr uint32_t point_count = 0x0;         // u16
inline constexpr uint32_t points = 0x4;              // u32: first lane point
} // namespace gamecode::drone_lane

// A lane point: s16 x, y, z, u8 speed, u8 lane mode (the computer drivers' behaviour code).
namespace gamecode::lane_point {
inline constexpr uint32_t size = 8;
inline constexpr uint32_t x = 0, y = 2, z = 4;
inline constexpr uint32_t speed = 6;                 // u8
inline constexpr uint32_t mode = 7;                  // u8
} // namespace gamecode::lane_point

// Route globals written by the route set-up.
namespace gamecode::route_globals {
inline constexpr uint32_t route_branch_table = 0x800D'5794u;  // u32: branch records in the file, 0 none
inline constexpr uint32_t route_point_total = 0x8010'D3B0u;   // u16
inline constexpr uint32_t route_points_start = 0x8010'F240u;  // u32: the first spine point
inline constexpr uint32_t lane_counts = 0x800D'5780u;         // u16[4]
inline constexpr uint32_t lane_points = 0x800D'57A0u;         // u32[4]
inline constexpr uint32_t route_bounds_max = 0x8010'D394u;    // s16[3]
inline constexpr uint32_t route_bounds_min = 0x8010'D3A0u;    // s16[3]
} // namespace gamecode::route_globals

// Lengths and walk lists of the route code, and the start values of its nearest-point searches
// (game data: the first point nearer than the value wins).
namespace gamecode::route_globals {
inline constexpr uint32_t run_in_length = 0x800D'578Cu;       // f32: gate 0 up to the flag-1 gate
inline constexpr uint32_t lap_length = 0x8010'C430u;          // f32: the gates from the loop start on
inline constexpr uint32_t route_visit_list = 0x8010'C078u;    // s32 per depth: position mapping
inline constexpr uint32_t route_walk_list = 0x8010'C218u;     // s32 per depth: branch walks
inline constexpr uint32_t spine_search_start = 0x800C'FBF0u;  // f32: spine_point_nearest
inline constexpr uint32_t lane_search_start = 0x800C'FBF4u;   // f32: lane_point_nearest
inline constexpr uint32_t mapping_search_start = 0x800C'FBF8u; // f32: car_route_position_find
inline constexpr uint32_t respawn_lane_search_start = 0x800C'FC08u; // f32: car_respawn's lane search
inline constexpr uint32_t route_search_start = 0x800C'FC18u;  // f32: route_point_nearest
inline constexpr uint32_t lane_speed_factor = 0x800C'FC1Cu;   // f32: lane speed byte to distance per second
inline constexpr uint32_t lane_crossing_start = 0x800C'FC20u; // f32: lane_crossing_find's fallback
inline constexpr uint32_t spine_crossing_start = 0x800C'FC24u; // f32: spine_crossing_find's fallback
} // namespace gamecode::route_globals
