#pragma once
// The frame display preamble: at every frame start the scheduler points the display-list
// pointers at the frame's area and writes the list's opening commands (segment, static set-up
// lists, depth and screen clears, borders, split divider, render modes), adjusts the video mode
// and features, and opens the overlay list. Runs on the main thread (the scheduler).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(frame_display_begin_800B45B4);       // a0 = graphics task record of the frame

namespace gamecode::main_d::display {
inline constexpr uint32_t screen_clear_mode = 0x80023348;
inline constexpr uint32_t clear_colour = 0x80023000;
inline constexpr uint32_t depth_buffer = 0x803DA800;
inline constexpr uint32_t static_list_a = 0x800201A8;
inline constexpr uint32_t static_list_b = 0x80020120;
inline constexpr uint32_t texture_filter_mode = 0x80023328;
inline constexpr uint32_t dither_mode = 0x8002332C;
inline constexpr uint32_t vi_dither_filter = 0x80023330;
inline constexpr uint32_t cull_mode = 0x80023334;
inline constexpr uint32_t vi_gamma = 0x8002333C;
inline constexpr uint32_t vi_gamma_dither = 0x80023340;
inline constexpr uint32_t vi_divot = 0x80023344;
inline constexpr uint32_t keep_video_mode = 0x800BCBCC;       // word: non-zero restores the saved mode
} // namespace gamecode::main_d::display
