#pragma once
// Console system routines that the boot segment's translated code calls directly. The runtime
// owns their replacements; the definitions in gamecode are weak stand-ins that give way to the
// runtime's own as soon as it provides them.
#include <cstdint>

#include "ozarur/game_context.hpp"

// a0 = mask; does nothing (v0 is not written).
extern "C" void osSetIntMask_zarnik(uint8_t* rdram, ozarur::GameContext* ctx);
// a0 = address; v0 := a0 & 0x1FFFFFFF for 0x80000000..0xBFFFFFFF, else a0 unchanged.
extern "C" void osVirtualToPhysical_zarnik(uint8_t* rdram, ozarur::GameContext* ctx);
