#pragma once
// The front-end overlay: code section 2 (ROM key 0x1080000, 0x1C190 bytes of code at
// 0x803AA800), present only while the menus run, and the host natives its routines call.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

namespace gamecode::front_end {
inline constexpr uint32_t overlay_rom = 0x1080000;
inline constexpr uint32_t overlay_vram = 0x803AA800;
inline constexpr uint32_t overlay_code_size = 0x1C190;
inline constexpr uint32_t overlay_bss = 0x803CAF60;
inline constexpr uint32_t overlay_bss_size = 0x5930;
inline constexpr uint32_t overlay_loaded_flag = 0x800C1A20;  // byte
inline constexpr uint32_t overlay_rom_address = 0x8001AA80;  // word: the overlay file's cartridge address
inline constexpr uint32_t top_heap_current = 0x8010C454;
inline constexpr uint32_t top_heap_last = 0x8010C470;
inline constexpr uint32_t extended_heap_top = 0x80AA0000;
inline constexpr uint32_t file_load_vram = 0x80077F20;
} // namespace gamecode::front_end

// a0 = 1: maps the overlay (once) and patches its texts; a0 = 0: lets it go.
GAMECODE_ROUTINE(front_end_overlay_load_800A62C0);

// Host natives (defined by the program's start-up unit).
GAMECODE_ROUTINE(front_end_overlay_patch);
