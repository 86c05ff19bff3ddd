#pragma once
// Which texels a draw's colour combiner reads: decides how many tiles the draw samples.
#include <cstdint>

namespace Prism {

// combine: the G_SETCOMBINE command, first word in the low half. otherModeH picks the cycle
// type. With exact clear, a one-cycle draw counts as reading texel 0 whenever its (second)
// cycle reads either texel.
bool combinerUsesTexel(uint64_t combine, uint32_t otherModeH, uint32_t texel, bool exact);

} // namespace Prism
