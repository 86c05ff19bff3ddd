#pragma once
// Natives of progress, records and ghosts that the translated game code calls at its hook
// points, with the collision extensions of the added tracks that share their record blocks.
//
// Forms: game function void(rdram, context) acting through registers and memory; result
// int32_t(rdram, context), non-zero "handled" making the calling routine return at once (at
// entry, before it has touched the stack: sp and the saved registers stay as they were); plain
// routines as given. Each line names the registers (and stack words as sp + offset) read and
// written; a native writes nothing unless its line says so. "Off" is what it does while the
// feature behind it is off (no added tracks, ghosts, collectibles or unlock shop), the only form
// built so far, where that is more than nothing. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

extern "C" {

// --- Collision data of extended (added) tracks --------------------------------------------
// Node 0 (word 0x8010D390) byte +2 holds the extension bits: 7 extended track, 6 wide list
// offsets from tables, 5 plain u16 cell lists, 0..4 a high part of list offsets. The game's
// own tracks keep it 0, and then none of these changes anything.

// cell_list_expand entry; a0 = n, a1 = output (u16), a2 = list, t0 = hint (-1 none). With bit 5:
// expands n plain big-endian u16 indices, the hint first and the others from the back; v0 := the
// back position, a0 := 0, a1 := past the front, a2 := past the list; handled.
int32_t collision_ext_list_expand(uint8_t* rdram, ozarur::GameContext* context);
// collision_tree_descend; a0 = the node's address, t4 / t7 = mid x / mid z. With bit 7: the
// midpoints become (min + max) / 2 rounded toward zero.
void collision_ext_midpoints(uint8_t* rdram, ozarur::GameContext* context);
// Probes before the cell query; t0 = the point's address. With bit 7: a1, a2 := the exact
// floors of x and z, as s16.
void collision_ext_cell_coords(uint8_t* rdram, ozarur::GameContext* context);
// Probes after the quadrant's list offset is read; v0 = leaf node address, t8 = quadrant q and
// the offset in v1 (ground_probe, body_point_contact) or a3 (wheel_ground_probe). When bit
// 4 + q of the node's byte +3 is set, the offset becomes the extended one (bits 7 and 6 of
// node 0: a 32-bit table entry, or offset + 0x10000).
void collision_ext_list_offset_probe(uint8_t* rdram, ozarur::GameContext* context);
void collision_ext_list_offset_wheel(uint8_t* rdram, ozarur::GameContext* context);
void collision_ext_list_offset_body(uint8_t* rdram, ozarur::GameContext* context);
// camera_collision_sweep: the same two natives with its own registers: the step's end x and z
// floats at sp + 0xCC and sp + 0xD4 -> a1, a2; v0 node, t8 quadrant, v1 offset.
void extended_collision_coordinate_hook(uint8_t* rdram, ozarur::GameContext* context);
void extended_collision_list_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_data_layout; t3 = the last section's size. When word 0x8010D390 is not 0 and bit 7 of
// the byte at that address + 2 is set, t3 := ((that byte & 0x1F) << 16) | (t3 & 0xFFFF).
void track_section_size_hook(uint8_t* rdram, ozarur::GameContext* context);

// --- Polygon index blocks of the probes ----------------------------------------------------
// A probe's own 36-entry array on its stack is too small for converted tracks: when a register
// holds exactly sp + offset it becomes record block b, 0x80E1EA00 + 512 x b (256 entries).
// `slot` is the context's register; any other value is left alone.
void records_redirect_slot(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot, int32_t offset,
                           int32_t block);
// One entry point per call site. The probes pass the register they keep the array in.
void records_redirect_slot_ground_probe(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot); // sp+148, block 0
void records_redirect_slot_wheel_probe(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);  // sp+164, block 1
void records_redirect_slot_body_point(uint8_t* rdram, ozarur::GameContext* context, int64_t* slot);   // sp+244, block 2
void records_redirect_slot_camera_list(uint8_t* rdram, ozarur::GameContext* context);   // a1, sp+264, block 3
void records_redirect_slot_camera_entry(uint8_t* rdram, ozarur::GameContext* context);  // s5, sp+264, block 3
// The game address of record block `block`: 0x80E1EA00 + 512 x block.
uint32_t records_slot_address(int32_t block);

// --- Records of added tracks ----------------------------------------------------------------
// The race code's records routines while an added track is raced (records_hooks.hpp): the
// all-players lists swapped in and out around object_list_build and its twin (enter/leave), the
// reference time (f20), the stats records (t3), the player's best times (t3). Off (the game's
// own tracks): nothing.
void records_enter_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_leave_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_base_time_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_slot_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_profile_table_hook(uint8_t* rdram, ozarur::GameContext* context);
// profile_clear start; a0 = profile number: the added tracks' records and the collectibles kept
// for it are forgotten (numbers above 19 are ignored).
void profile_records_reset(uint8_t* rdram, ozarur::GameContext* context);
// Records screen (front end). Off: nothing / 0 (the game's callbacks and pages run).
void records_entry_step_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t records_object_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_page_end_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_page_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_screen_close_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_stats_redirect(uint8_t* rdram, ozarur::GameContext* context);
void records_times_redirect(uint8_t* rdram, ozarur::GameContext* context);
// records_view_screen set-up; a2 = 0x803C89C0, a3 = 41. The game's list has 40 descriptors:
// a 1640-byte block of the game-memory heap (taken once) receives them and a 41st, a copy of
// the 40 bytes at 0x803C8EB0 with word 1 raised by 0x100000 and word 9 set to 16; a2 := the
// block (kept as it is without a heap).
void records_object_list_extend(uint8_t* rdram, ozarur::GameContext* context);

// --- Track items, collectibles and the unlock shop --------------------------------------------
// The collectible hooks (collectible_hooks.hpp) by the names of their call sites.
// item_bits_all_found / item_bit_set entry; a0 item, a1 player. Handled for added tracks. Off: 0.
int32_t track_item_query_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t track_item_record_hook(uint8_t* rdram, ozarur::GameContext* context);
// object_list_create entry; a2 list, a3 count. Off: nothing.
void unlock_shop_list_hook(uint8_t* rdram, ozarur::GameContext* context);
void collectible_key_hook(uint8_t* rdram, ozarur::GameContext* context);     // a0 model name; off: nothing
void collectibles_reset_hook(uint8_t* rdram, ozarur::GameContext* context);  // off: nothing
void collectibles_model_hook(uint8_t* rdram, ozarur::GameContext* context);  // s0, t3, a0; off: nothing
void collectible_object_hook(uint8_t* rdram, ozarur::GameContext* context);  // v1 object; off: nothing
// car_object_contact: handled with v0 := the contact. Off: 0.
int32_t collectibles_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t unlock_shop_preview_hook(uint8_t* rdram, ozarur::GameContext* context);
int32_t unlock_shop_takeover(uint8_t* rdram, ozarur::GameContext* context);
void unlock_texts_swap_in(uint8_t* rdram, ozarur::GameContext* context);
void unlock_texts_swap_out(uint8_t* rdram, ozarur::GameContext* context);
int32_t unlocks_list(uint8_t* rdram, ozarur::GameContext* context);
int32_t unlocks_profile_choose(uint8_t* rdram, ozarur::GameContext* context);
void unlocks_profile_preselect(uint8_t* rdram, ozarur::GameContext* context);
int32_t unlocks_shop(uint8_t* rdram, ozarur::GameContext* context);

// --- Ghost cars -------------------------------------------------------------------------------
// Ghost-car natives of the race (s3/t9, s2/t0, a0, v1/s7, t2, t4/t7, ra, s0/t2, s1, s2). Off
// (no ghost in the race): nothing / 0.
void ghost_contact_filter_self(uint8_t* rdram, ozarur::GameContext* context);
void ghost_contact_filter_other(uint8_t* rdram, ozarur::GameContext* context);
int32_t ghost_car_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_traffic_skip_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_fog_note(uint8_t* rdram, ozarur::GameContext* context);
int32_t ghost_contact_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_race_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_car_looks_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_car_skip_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_dot_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_places_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_radar_hide_hook(uint8_t* rdram, ozarur::GameContext* context);
// a0 = a car count -> v0 := the count less the ghost cars (so a0 with no ghost).
void ghost_car_count_adjust(uint8_t* rdram, ozarur::GameContext* context);
// Ghost rows of the track select (s0, t2, t7, t8). Off (ghost option off): nothing.
void ghost_cars_dim_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_cars_limit_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_row_default_hook(uint8_t* rdram, ozarur::GameContext* context);
void ghost_row_hook(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik::ghost {
// car_control_step first; a0 = car index. Handled for a car the ghost playback drives. Off: 0.
int32_t record_tick(uint8_t* rdram, ozarur::GameContext* context);
void play_tick(uint8_t* rdram, ozarur::GameContext* context);   // off: nothing
void assign_car(uint8_t* rdram, ozarur::GameContext* context);  // s2 racer, t7, v0; off: nothing
void load(uint8_t* rdram, ozarur::GameContext* context);        // race_load entry; off: nothing
void draw_menu(uint8_t* rdram, ozarur::GameContext* context);   // off: nothing
} // namespace vessik::ghost

namespace vessik::collectibles {
void coin_hook(uint8_t* rdram, ozarur::GameContext* context);  // game_loop; off: nothing
}

namespace vessik::progress {
// The collision extensions for other parts of the program: the sequel's scenery collision
// self-test switches the exact cells and midpoints off around its unextended probes; list block
// b's address; entry `entry` of a quadtree node, extended as the probes read it; whether the
// lists are plain 16-bit polygon numbers.
void collision_extension_off(bool off);
uint32_t collision_list_block(int32_t block);
uint32_t collision_child_index(uint8_t* rdram, uint32_t node, uint32_t entry);
bool collision_plain_lists(uint8_t* rdram);

// Forgets the blocks the natives took from the game-memory heap; the program calls it when the
// game starts on fresh game memory.
void reset_game_natives();
} // namespace vessik::progress
