#pragma once
// Rumble (main segment A): the rumble thread wakes at every retrace and, every second time,
// drives each controller port's rumble pak motor from the vibration level the car control step
// asks for. The serial-interface lock keeps its motor calls apart from the controller reads and
// the front end's Controller Pak work.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(rumble_lock_release_80063DA8);
GAMECODE_ROUTINE(rumble_nop_80063DD4);
GAMECODE_ROUTINE(rumble_lock_acquire_80063DDC);
GAMECODE_ROUTINE(rumble_tick_80063E4C);          // a0 = rumble allowed (0 or 1)
GAMECODE_ROUTINE(rumble_thread_main_800640F4);   // does not return

namespace gamecode::rumble {
inline constexpr uint32_t requested_level = 0x800D'50E8u;   // s8 per port
inline constexpr uint32_t driven_level = 0x800D'50ECu;      // s8 per port
inline constexpr uint32_t phase = 0x800D'50F0u;             // s16 per port
inline constexpr uint32_t motor_on = 0x800D'50C8u;          // u8 per port
inline constexpr uint32_t pak_records = 0x800D'5298u;       // 104 bytes per port
inline constexpr uint32_t paks_ready = 0x800D'4E75u;        // u8, bit p
inline constexpr uint32_t patterns = 0x800B'D5F0u;          // u16 per level (1..9)
inline constexpr uint32_t tick_divider = 0x800B'D5ECu;      // s32
inline constexpr uint32_t si_lock = 0x800D'3988u;
inline constexpr uint32_t si_lock_slot = 0x800D'39B4u;
inline constexpr uint32_t si_lock_created = 0x800B'CBB4u;
inline constexpr uint32_t retrace_queue = 0x800D'3948u;
inline constexpr uint32_t retrace_slot = 0x800D'3964u;
inline constexpr uint32_t controller_si_queue = 0x800D'2928u;
inline constexpr uint32_t race_running = 0x8002'01E4u;      // u16
inline constexpr uint32_t game_mode = 0x8010'C0D0u;         // s32
} // namespace gamecode::rumble
