#pragma once
// Size facts of RenderFormat shared by both back ends and the texture cache.
#include <cstdint>

#include "keel/render_enums.hpp"

namespace keel {

// Bytes of one texel, or of one 4x4 block for the block-compressed formats; 1 for UNDEFINED
// and for values outside the enumeration.
uint32_t RenderFormatSize(RenderFormat format);

// True for the BC formats, whose copies work on 4x4 blocks.
bool RenderFormatIsBlockCompressed(RenderFormat format);

} // namespace keel
