#pragma once
// Instance trees: the two walks that set and clear the per-view mark bits over a tree, the
// callers' shortcuts that mark one instance for one or all views, and the one-field writers of
// the instance record (instance_record.hpp gives the layout).
#include <cstdint>

#include "gamecode/main_a/instance_record.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 instance (s16), a1 mode, a2 view mask (rewritten first by the four-player hook). Hide:
// mode 0 sets 0x400, 1 the instance's marks, 2 it and its subtree, 3 a sibling chain with every
// subtree. Show clears the marks and 0x400: mode 0 one instance, 1 its subtree, 2 a chain.
GAMECODE_ROUTINE(instance_tree_hide_80058D1C);
GAMECODE_ROUTINE(instance_tree_show_80058ED4);
// s0 low byte = clear flag; a3 = record whose word +8 is an instance. Show (flag) or hide for
// views 0 and 1 (mask 3). v0 and s0 = the flag, zero-extended.
GAMECODE_ROUTINE(instance_mark_all_views_800590AC);
// s0 low byte = clear flag, a3 = view (negative: all views, with t0 as the record), t0 = record
// whose word +8 is an instance. v0 and s0 = the flag.
GAMECODE_ROUTINE(instance_mark_view_8005A528);

// One-field accessors. The writers also store their arguments in the caller's argument slots.
GAMECODE_ROUTINE(instance_transform_get_800593CC);   // a0 instance -> v0 transform
GAMECODE_ROUTINE(matrix3_copy_8005A28C);             // a0 source, a1 destination (nine words)
GAMECODE_ROUTINE(instance_transform_set_8005A2D8);   // a0 instance, a1 position or 0, a2 matrix or 0
GAMECODE_ROUTINE(instance_lod_image_set_8005A4C0);   // a0 instance, a1 value, a2 level (negative: all)
GAMECODE_ROUTINE(instance_model_set_8005ADD0);       // a0 instance, a1 model
GAMECODE_ROUTINE(instance_word_2c_set_8005B950);     // a0 instance, a1 palette record
GAMECODE_ROUTINE(instance_tile_rect_set_8005C8BC);   // a0 instance, a1 tile rectangle
GAMECODE_ROUTINE(instance_env_color_set_8005CD28);   // a0 instance, a1 address of the colour word
GAMECODE_ROUTINE(car_model_env_color_set_8005CD54);  // a0 car, a1 address of the colour word
GAMECODE_ROUTINE(instance_prim_color_set_8005CDC8);
GAMECODE_ROUTINE(car_model_prim_color_set_8005CDF4);
