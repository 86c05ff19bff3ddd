#pragma once
// The overlay display list (a second list per frame, called at the end of the main one; the
// program keeps its two buffers at 0x80AE0000 + index x 64 KB) and the game heap layout: a low
// heap growing up from 0x80170CC0 and a top-down allocator below 0x80AA0000.
//
// `memory_layout_init` runs once on the main thread at start-up; the list is opened at every
// frame start and closed when the frame is submitted; `top_alloc` and `top_alloc_reset` are
// the boot loader's pool.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(overlay_list_open_800B3A20);         // once per frame: resets text and clip state
GAMECODE_ROUTINE(overlay_list_close_800B39AC);        // v0 = the closed list's start, 0 if none was open
GAMECODE_ROUTINE(memory_layout_init_800AF3B0);        // framebuffers and heap bounds
GAMECODE_ROUTINE(top_alloc_reset_800AF358);           // v0 = the restored top
GAMECODE_ROUTINE(top_alloc_800AF36C);                 // a0 size; v0 = the block (the new top)
GAMECODE_ROUTINE(low_heap_marks_set_800AF390);
