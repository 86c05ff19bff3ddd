#pragma once
// Console system routines that the boot segment's translated code calls directly by their
// native symbol: the runtime's replacements, brought into the global namespace where the
// translated routines live.
#include "ozarur/replacements.hpp"

// a0 = mask; does nothing (v0 is not written).
using ozarur::osSetIntMask_zarnik;
// a0 = address; v0 := a0 & 0x1FFFFFFF for 0x80000000..0xBFFFFFFF, else a0 unchanged.
using ozarur::osVirtualToPhysical_zarnik;
