#pragma once
// Settings of the renderer that the game's option pages write (their change callbacks and the
// start-up application) and the renderer's threads read without a lock: one atomic word each.
#include <atomic>

namespace Prism {

// Textures that carry mip levels are drawn with them ("texture_mipmaps" set to "Smooth", the
// option's default). Read by the texture cache's lookups.
inline std::atomic<bool> texture_mipmaps_enabled{true};

} // namespace Prism
