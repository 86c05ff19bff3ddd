#pragma once
// Finding the surface under a point in the track's collision tables (track_collision.hpp): the
// quadtree walk to a leaf cell, the expansion of its packed polygon list, the point-over-polygon
// test, and `ground_probe`, which combines them with the curved refinements
// (curved_surfaces.hpp) into the surface point and frame under a point. The wheel and body-point
// contacts use the same pieces with loops of their own. Also the small vector routines the
// collision code shares.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Nodes are passed as game addresses (0 = node 0); x and z as s16 cell coordinates.
GAMECODE_ROUTINE(collision_cell_query_8006CE28);    // a0 first root, a1 x, a2 z, a3 s16 quadrant out -> v0 leaf or 0
GAMECODE_ROUTINE(collision_tree_descend_8006CD60);  // a0 node, a1 x, a2 z, a3 s16 quadrant out -> v0 leaf or 0
// a0 n, a1 u16 output, a2 packed runs, t0 hint (-1 none): the hint first, the others from the
// back. v0 = the back position; a0 = 0, a1 past the front, a2 past the runs.
GAMECODE_ROUTINE(cell_list_expand_8006CCEC);
// Register arguments: s2 polygon, t1 point, s4 second point or 0, f22 lower bound, s6 address of
// the upper bound (receives the height), s0 local point out, s3 frame out. v0 = 1 hit, 0 miss;
// t2 = the polygon's section index. No other register changes.
GAMECODE_ROUTINE(collision_polygon_test_8006C670);
// a0 point, a1 surface point out, a2 surface frame out -> v0 polygon or 0 (outputs untouched).
GAMECODE_ROUTINE(ground_probe_8006CF00);

GAMECODE_ROUTINE(vector_normalize_8006BC78);        // a0 vector, in place -> f0 length, or 0 when too short
GAMECODE_ROUTINE(vector_normalize_or_x_8006D2D8);   // a0 vector, in place; zero -> (1, 0, 0) -> f0 length
GAMECODE_ROUTINE(point_to_frame_8006BD04);          // a1 out, a2 matrix, a3 point, t0 origin: m (p - o)
GAMECODE_ROUTINE(vector_lerp_8006BD54);             // a0 from, a1 to, a2 t bits, a3 out
GAMECODE_ROUTINE(collision_noop_a_8006C660);
GAMECODE_ROUTINE(collision_noop_b_8006C668);

namespace gamecode::collision_queries {
// Constants of the game's data (singles).
inline constexpr uint32_t normalize_epsilon = 0x800C'F7A0u;
inline constexpr uint32_t probe_floor_bias_x = 0x800C'F7B0u;  // taken off a negative x before truncation
inline constexpr uint32_t probe_floor_bias_z = 0x800C'F7B4u;

// The probes' polygon index arrays: 36 entries on their own frames, replaced by the 512-byte
// blocks of the records natives (0x80E1EA00 + 512 x slot) when the register holds exactly the
// frame address.
inline constexpr uint32_t scratch_blocks = 0x80E1'EA00u;
inline constexpr uint32_t scratch_block_size = 512;
inline constexpr uint32_t ground_probe_array = 148;  // sp offset in ground_probe's frame, slot 0

inline constexpr float probe_search_start = 250.0f;  // larger than any height a probe takes
} // namespace gamecode::collision_queries
