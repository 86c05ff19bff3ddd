#pragma once
// The model instance tree: adding nodes under a parent or on the two root lists, removing them
// with or without their children and successors, finding them by model name, box vertices,
// model callbacks; and the scene's pools around it: the transform pool, the scene reset with the
// two standard views, and the checkpoint that cuts back whatever was added after it.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Nodes (indexes are s16; -1 is none).
GAMECODE_ROUTINE(instance_word24_set_8007F118);          // a0 instance, a1 value
GAMECODE_ROUTINE(instance_word34_address_8007F144);      // a0 instance -> v0
GAMECODE_ROUTINE(instance_word30_address_8007F170);      // a0 instance -> v0
GAMECODE_ROUTINE(instance_predecessor_find_8007F19C);    // a0 node, a1 link -> v0
GAMECODE_ROUTINE(instance_first_child_owner_8007F20C);   // a0 node -> v0
GAMECODE_ROUTINE(instance_remove_ex_8007F268);           // a0 node, a1 children, a2 successors
GAMECODE_ROUTINE(model_instance_remove_branch_8007F49C); // a0 node, a1 children
GAMECODE_ROUTINE(model_instance_remove_8007F4D4);        // a0 node
GAMECODE_ROUTINE(instance_chain_tail_8007F504);          // a0 start, a1 link -> v0
GAMECODE_ROUTINE(instance_link_8007F570);                // a0 node, a1 parent, a2 root mask
GAMECODE_ROUTINE(model_instance_add_8007F6DC);           // a0 model, a1 transform, a2 mask, a3 parent, sp+16 flags -> v0
GAMECODE_ROUTINE(model_instance_find_by_name_8007F84C);  // a0 name -> v0
GAMECODE_ROUTINE(instance_bounds_set_8007FC80);          // a0 min, a1 max, a2 instance
GAMECODE_ROUTINE(model_callback_call_8007FF44);          // a0 callback number
GAMECODE_ROUTINE(model_callback_run_8007FFA0);           // a0 model, a1 argument
GAMECODE_ROUTINE(model_entry_value_get_80080030);        // a0 model -> f0
GAMECODE_ROUTINE(instance_world_position_800800A4);      // a0 output, a1 instance
GAMECODE_ROUTINE(instance_tree_walk_8008019C);           // a0 node, a1 passed on, a2 mode
GAMECODE_ROUTINE(transform_instance_add_800802C0);       // a0 transform, a1 parent, a2 flags -> v0
GAMECODE_ROUTINE(model_instance_create_in_lists_80080308); // as model_instance_add, then the callback
GAMECODE_ROUTINE(model_instance_create_8008035C);        // a0 model, a1 transform, a2 parent, a3 flags -> v0
GAMECODE_ROUTINE(matrix3_scale_rows_80080C1C);           // a0 source, a1 out, a2 sx, a3 sy, sp+16 sz (bits)

// Scene pools.
GAMECODE_ROUTINE(transform_alloc_8007F91C);              // -> v0 transform record
GAMECODE_ROUTINE(view_pair_setup_8007F9A0);
GAMECODE_ROUTINE(scene_reset_8007FAB4);
GAMECODE_ROUTINE(scene_reset_entry_8007FB30);
GAMECODE_ROUTINE(scene_checkpoint_restore_8007FB50);
GAMECODE_ROUTINE(scene_checkpoint_save_8007FBD8);

namespace gamecode::instance_tree {
// Model banks: 8-byte entries (u32 entries, u32 count); 24-byte model entries.
inline constexpr uint32_t model_banks = 0x8011'9018u;
inline constexpr uint32_t model_bank_count = 0x800D'5788u;   // u8
inline constexpr uint32_t model_entry_size = 24;
inline constexpr uint32_t model_entry_value = 0x10;          // f32
inline constexpr uint32_t model_entry_callback = 0x14;       // s16, 1-based, 0 none
inline constexpr uint32_t callback_table = 0x800E'79B4u;     // u32 array address or 0
inline constexpr uint32_t callback_count = 0x800E'79B0u;     // s32

// Box vertices: 16 bytes each (s16 x, y, z).
inline constexpr uint32_t box_vertices = 0x800E'7E20u;
inline constexpr uint32_t box_vertex_count = 0x800E'7E00u;   // s32
inline constexpr uint32_t box_vertex_peak = 0x800E'7E10u;    // s32

// Transform pool: record n at pool + 48 n, the first handed out is number 1.
inline constexpr uint32_t transform_pool = 0x800E'BE40u;
inline constexpr uint32_t transform_counter = 0x8011'1878u;  // s32: the last handed out
inline constexpr uint32_t transform_peak = 0x800E'BE38u;     // s32
inline constexpr uint32_t transform_template = 0x800C'A27Cu; // nine f32
// The game's pool ends below the HUD widget count: 800 records. Later ones come from one
// overflow block taken from the game-memory heap.
inline constexpr uint32_t transform_pool_records = 800;
inline constexpr uint32_t transform_overflow_records = 3200;

// Scene state.
inline constexpr uint32_t hud_widget_count = 0x800F'5444u;
inline constexpr uint32_t polygon_count = 0x800F'AEF0u;
inline constexpr uint32_t scene_scale = 0x800E'7C28u;        // f32
inline constexpr uint32_t root_heads = 0x8024'06B0u;         // s16[4]
inline constexpr uint32_t saved_list1_tail = 0x800C'A600u;   // s32
inline constexpr uint32_t saved_instance_count = 0x8010'C0E8u;
inline constexpr uint32_t saved_box_vertex_count = 0x8010'C108u;
inline constexpr uint32_t saved_hud_widget_count = 0x8010'C128u;
inline constexpr uint32_t saved_transform_counter = 0x8010'C140u;
inline constexpr uint32_t saved_polygon_count = 0x8010'C154u;
} // namespace gamecode::instance_tree
