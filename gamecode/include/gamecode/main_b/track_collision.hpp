#pragma once
// The track collision tables: the layout the track loader places in game memory before a race,
// and the one the program's track converters write bit for bit (with the added-track extensions
// at the end). Seven globals point to the tables; every table is read byte by byte where it is
// not aligned. Coordinates are game units (feet): x and z span the ground, y points up.
//
// Offsets and encodings only: no struct is laid over game memory.
#include <cstdint>

namespace gamecode::track_collision {

// --- Globals: each a word holding a game address -----------------------------------------------------
inline constexpr uint32_t collision_tree_nodes = 0x8010'D390u;   // node 0 is the first root
inline constexpr uint32_t collision_polygons = 0x8011'001Cu;     // 24-byte polygons
inline constexpr uint32_t collision_vertices = 0x8011'0050u;     // 8-byte vertices, right after the polygons
inline constexpr uint32_t collision_vertex_lists = 0x8011'1930u; // packed vertex lists (bytes)
inline constexpr uint32_t collision_cell_lists = 0x8011'187Cu;   // packed cell polygon lists (bytes)
inline constexpr uint32_t track_sections = 0x8011'0BD8u;         // 132-byte sections
inline constexpr uint32_t track_section_header = 0x8011'2448u;   // u16 +0: section count

// --- Tree node (20 bytes): a forest of quadtrees over x-z ------------------------------------------------
namespace node {
inline constexpr uint32_t size = 20;
inline constexpr uint32_t next_root = 0;        // s16: where a search goes on outside the rectangle; -1 ends
inline constexpr uint32_t extension_flags = 2;  // u8, node 0 only (below); 0 in the game's own tracks
inline constexpr uint32_t quadrant_bits = 3;    // u8: bit q child node; bit 4 + q extended list offset
inline constexpr uint32_t x_min = 4;            // s16: x_min <= x < x_max
inline constexpr uint32_t x_max = 6;
inline constexpr uint32_t z_min = 8;            // s16: z_min <= z < z_max
inline constexpr uint32_t z_max = 10;
inline constexpr uint32_t quadrant = 12;        // u16[4]: child index, or list offset (0 = empty)
// Quadrant q of a point: 1 when x >= mid_x, plus 2 when z < mid_z, with the midpoints
// floor((min + max) / 2) in 16-bit arithmetic.
inline constexpr uint32_t quadrant_east = 1;
inline constexpr uint32_t quadrant_south = 2;
} // namespace node

// --- Cell polygon list: u8 count n, then big-endian u16 runs (byte by byte, unaligned) ----------------
namespace cell_run {
inline constexpr uint32_t length_shift = 13;    // bits 13-15: run length - 1 (1 to 8)
inline constexpr uint32_t index_mask = 0x1FFF;  // bits 0-12: the first polygon index
inline constexpr uint32_t max_length = 8;
inline constexpr uint32_t max_polygon = 0x1FFF;
} // namespace cell_run

// --- Polygon (24 bytes) ------------------------------------------------------------------------------------------
namespace polygon {
inline constexpr uint32_t size = 24;
inline constexpr uint32_t flags = 0;            // u16 (bits below)
inline constexpr uint32_t shape = 2;            // u16: bits 0-3 vertex count
inline constexpr uint32_t axis_x = 4;           // s16[3], 14 fraction bits
inline constexpr uint32_t axis_y = 10;          // s16[3]: the unit normal
inline constexpr uint32_t axis_z = 16;          // s16[3]
inline constexpr uint32_t vertex_list = 22;     // u16: offset in collision_vertex_lists
inline constexpr float axis_one = 16384.0f;     // an axis component is value / 16384
inline constexpr uint32_t vertex_count_mask = 0xF;

inline constexpr uint32_t surface_type_mask = 0x000F;
inline constexpr uint32_t material_shift = 4;   // bits 4-7
inline constexpr uint32_t surface_value_shift = 8;  // bits 8-11, copied to the car per wheel
inline constexpr uint32_t curved_road = 0x1000;
inline constexpr uint32_t tube_section = 0x2000;
inline constexpr uint32_t negate_surface_value = 0x8000;
// Surface types the race core treats apart: 5 and 6 are never a floor; 3 and 7 wreck a car whose
// wheel touches them (3 with sound 111); 4 sets the car's `wrecked` flag.
inline constexpr uint32_t surface_wreck_sound = 3;
inline constexpr uint32_t surface_wrecked_flag = 4;
inline constexpr uint32_t surface_one_sided_a = 5;
inline constexpr uint32_t surface_one_sided_b = 6;
inline constexpr uint32_t surface_wreck = 7;
} // namespace polygon

// --- Polygon vertex list (bytes at collision_vertex_lists + vertex_list) ------------------------------------
// n entries of a big-endian u16 vertex index; while at least two indices remain to be read
// (this entry's included), a following byte of 0xC0 or more belongs to the entry: its low six
// bits r make it stand for the index and the r following ones. After the n indices: a u16
// section index (the track section a curved polygon follows).
namespace vertex_run {
inline constexpr uint32_t marker = 0xC0;        // a byte at or above this is a run byte
inline constexpr uint32_t count_mask = 0x3F;
inline constexpr uint32_t max_vertex = 0xBFFF;
} // namespace vertex_run

// --- Vertex (8 bytes): whole units and 1/32 fractions ------------------------------------------------------
// A coordinate is ((whole << 5) | fraction) / 32. V0 of a polygon is in world coordinates; each
// further vertex is in the polygon's frame relative to V0 (x along axis_x, y along the normal, z
// along axis_z).
namespace vertex {
inline constexpr uint32_t size = 8;
inline constexpr uint32_t x = 0;                // s16 whole units
inline constexpr uint32_t y = 2;
inline constexpr uint32_t z = 4;
inline constexpr uint32_t fractions = 6;        // u16: bits 10-14 x, 5-9 y, 0-4 z
inline constexpr uint32_t x_fraction_shift = 10;
inline constexpr uint32_t y_fraction_shift = 5;
inline constexpr uint32_t z_fraction_shift = 0;
inline constexpr uint32_t fraction_mask = 0x1F;

constexpr float coordinate(int16_t whole, uint32_t fraction) {
    return float(int32_t(uint32_t(int32_t(whole)) << 5 | (fraction & fraction_mask))) / 32.0f;
}
} // namespace vertex

// --- Track section (132 bytes): a closed loop, the section after the last is section 0 ---------------------
namespace section {
inline constexpr uint32_t size = 132;
inline constexpr uint32_t origin = 0;           // f32[3]: centre of the start line
inline constexpr uint32_t frame = 12;           // f32[9]: rows lateral, normal, forward
inline constexpr uint32_t lateral = 48;         // f32[3]
inline constexpr uint32_t forward_left = 60;    // f32[3]
inline constexpr uint32_t forward_right = 72;   // f32[3]
inline constexpr uint32_t width = 84;           // f32
inline constexpr uint32_t length = 88;          // f32
inline constexpr uint32_t start_skew = 92;      // f32: start line z = start_skew x
inline constexpr uint32_t end_skew = 96;        // f32: end line z = length + end_skew x
inline constexpr uint32_t left_edge_base = 100; // f32: left edge x = base + slope z
inline constexpr uint32_t left_edge_slope = 104;
inline constexpr uint32_t right_edge_base = 108;
inline constexpr uint32_t right_edge_slope = 112;
inline constexpr uint32_t bow_left = 116;       // f32
inline constexpr uint32_t bow_right = 120;      // f32
inline constexpr uint32_t unused = 124;         // 8 bytes the collision code never reads
} // namespace section

// --- Section header ------------------------------------------------------------------------------------------------
namespace section_header {
inline constexpr uint32_t count = 0;            // u16: number of sections
inline constexpr uint32_t cell_lists_end = 8;   // u16, extensions: low half of the end-table offset
inline constexpr uint32_t vertex_lists_size = 10;  // u16, extensions: where the header table starts
inline constexpr uint32_t size = 12;
} // namespace section_header

// --- Added-track extensions: bits of node 0's extension_flags ------------------------------------------------
// A quadrant whose bit 4 + q is set takes its list offset v from:
//   bits 7 and 6: the u32 that ends 4 v bytes before E = cell lists + ((flags & 0x1F) << 16) +
//                 header u16 +8;
//   bit 7 only:   v + 0x10000;
//   bit 6 only:   the u32 at header + 4 v + ((vertex lists + header u16 +10 - header + 3) & ~3);
//   neither:      v.
namespace extension {
inline constexpr uint8_t extended_track = 0x80;  // exact floors for cells, midpoints halved toward zero
inline constexpr uint8_t table_offsets = 0x40;
inline constexpr uint8_t plain_lists = 0x20;     // cell lists hold plain u16 indices, no runs
inline constexpr uint8_t offset_high_mask = 0x1F;
} // namespace extension

} // namespace gamecode::track_collision
