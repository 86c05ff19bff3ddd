#pragma once
// Settings of the renderer that the game's option pages write (their change callbacks and the
// start-up application) and the renderer's threads read without a lock: one atomic word each.
#include <atomic>
#include <cstdint>

namespace Prism {

// Textures that carry mip levels are drawn with them ("texture_mipmaps" set to "Smooth", the
// option's default). Read by the texture cache's lookups.
inline std::atomic<bool> texture_mipmaps_enabled{true};
// Anisotropic filtering of mipmapped textures: 0 off, 1 to 4 for 2x, 4x, 8x and 16x (the
// option's default). Written into each tile's flags word.
inline std::atomic<uint32_t> texture_anisotropy_level{4};

} // namespace Prism
