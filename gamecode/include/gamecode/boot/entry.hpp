#pragma once
// The boot segment's entry and first threads. The runtime's Game Start Thread calls the entry
// (0x80000400) once per game start; it clears the boot segment's zeroed memory, and boot main
// starts the idle thread, which creates the main thread and thread 7 and becomes the runtime's
// idle loop. The main thread sets up the game's queues and scheduler, unpacks and registers the
// main segment, and enters the game's main routine, which never returns.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(boot_entry_80000400);
GAMECODE_ROUTINE(boot_main_80000450);                 // a0 handed to the idle thread
GAMECODE_ROUTINE(idle_thread_80000510);
GAMECODE_ROUTINE(main_thread_800005D8);

namespace gamecode::boot {

// Game memory of the boot.
inline constexpr uint32_t zeroed_start = 0x800201E0;
inline constexpr uint32_t zeroed_end = 0x800539E0;
inline constexpr uint32_t boot_stack_top = 0x8004B1E0;

inline constexpr uint32_t idle_thread = 0x80022980;
inline constexpr uint32_t main_thread = 0x80022B30;
inline constexpr uint32_t thread7 = 0x80022CE0;
inline constexpr uint32_t scheduler_thread = 0x80023150;
inline constexpr uint32_t main_client_queue = 0x80022EC8;

// The main segment: packed at this cartridge offset, unpacked to its start, registered under
// its ROM key as code section 1.
inline constexpr uint32_t main_segment_cartridge_offset = 0xAFD0C0;
inline constexpr uint32_t main_segment_start = 0x800539E0;
inline constexpr uint32_t main_segment_code_size = 0x691D0;
inline constexpr uint32_t main_segment_data_start = 0x800BCBB0;
inline constexpr uint32_t main_segment_data_size = 0x13560;
inline constexpr uint32_t main_segment_zeroed_start = 0x800D0110;
inline constexpr uint32_t main_segment_zeroed_size = 0x55B80;
inline constexpr uint32_t main_segment_rom_key = 0x1000000;

inline constexpr uint32_t game_main = 0x800B4EB0;

} // namespace gamecode::boot
