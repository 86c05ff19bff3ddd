#pragma once
// The program's natives that translated routines call at their hook points, declared here as
// the program's subsystems define them (they link through vessik_game_natives). Each runs with
// the registers and game memory live at its hook; a result form's non-zero value means handled.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Race rules ---------------------------------------------------------------------------------------
// instance_tree_hide / _show entry: rewrites the view mask in a2 (bit 2 to bit 9; both game views
// to 0x208). Idempotent.
void four_player_view_mask_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Car registry -------------------------------------------------------------------------------------
// block_bitmap_mark entry; a0 = start address. Handled for a range in the car data records, which
// the registry stores itself.
int32_t car_store_save_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Collision extensions of added tracks (node 0's extension bits; 0 on the game's tracks) ----
// cell_list_expand entry (a0 n, a1 output, a2 list, t0 hint): handled for plain u16 lists, with
// v0, a0, a1 and a2 left as the game's loop leaves them.
int32_t collision_ext_list_expand(uint8_t* rdram, ozarur::GameContext* context);
// collision_tree_descend after the midpoints: a0 node, t4 / t7 mid x / z (may be replaced).
void collision_ext_midpoints(uint8_t* rdram, ozarur::GameContext* context);
// Probes before the cell query: t0 point; a1, a2 cell x, z (may be replaced).
void collision_ext_cell_coords(uint8_t* rdram, ozarur::GameContext* context);
// ground_probe after the list offset: v0 leaf, t8 quadrant, v1 offset (may be replaced).
void collision_ext_list_offset_probe(uint8_t* rdram, ozarur::GameContext* context);
// The probes' polygon index arrays: the register `slot` holding exactly sp + the probe's offset
// becomes the probe's 512-byte block.
void records_redirect_slot_ground_probe(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);

}
