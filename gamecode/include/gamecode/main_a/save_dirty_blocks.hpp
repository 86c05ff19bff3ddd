#pragma once
// The dirty bitmap of the save data: one bit per 32-byte block of the save area, set by every
// change the game makes there and read by the code that stores the save data. Ranges that start
// in the car data records go to the car registry's own store instead.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 start, a1 length, t1 low byte: 0 sets the bits of every block the range touches, non-zero
// clears them. The whole range must lie in the save area.
GAMECODE_ROUTINE(block_bitmap_mark_8005F338);
// a0 start, a1 length: marks the range dirty.
GAMECODE_ROUTINE(front_end_object_setup_8005F3F8);

namespace gamecode::save_dirty_blocks {
inline constexpr uint32_t save_area = 0x8004'B1E0u;
inline constexpr uint32_t save_area_end = 0x8005'39E0u;   // 1088 blocks
inline constexpr uint32_t block_size = 32;
inline constexpr uint32_t save_dirty_bitmap = 0x800D'5670u;  // 136 bytes: block b is bit b & 7 of byte b >> 3
} // namespace gamecode::save_dirty_blocks
