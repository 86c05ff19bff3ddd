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

}
