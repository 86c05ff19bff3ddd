#pragma once
// Periodic job flags (main segment A): six jobs of the race code each fire about q times in 256
// frames, q being the job's rate scaled by a load factor that adapts to a load measure. The car
// sound step advances them every race frame; the race code and the program's natives read the
// fire flags (the car sound step's own switches are among them).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 = mode (s16): 0 reset, 1 adapt the load factor, 2 one frame; other modes do nothing.
GAMECODE_ROUTINE(job_flags_schedule_800641C0);

namespace gamecode::job_flags {
inline constexpr uint32_t records = 0x800D'0420u;       // 6 x {u8 fire, u32 accumulator +4, u32 step +8}
inline constexpr uint32_t record_size = 12;
inline constexpr uint32_t descriptors = 0x800C'C144u;   // 6 x {u8 record index, u32 rate +8}
inline constexpr uint32_t count = 6;
inline constexpr uint32_t phase = 0x8012'5C56u;         // u16
inline constexpr uint32_t load_factor = 0x8012'5C66u;   // u16
inline constexpr uint32_t settle = 0x800D'0164u;        // u16
inline constexpr uint32_t load_measure = 0x8012'5C74u;  // u32
} // namespace gamecode::job_flags
