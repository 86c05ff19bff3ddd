#pragma once
// The graphics options whose values the renderer reads: each option's change callback (and the
// start-up application of stored values) hands the option's enum index to its setter, which
// stores one atomic renderer setting. Any thread; the renderer's threads read the latest value.
#include <cstdint>

namespace vessik::options {

inline constexpr const char* texture_mipmaps_key = "texture_mipmaps";
inline constexpr const char* texture_anisotropy_key = "texture_anisotropy";

// "texture_mipmaps": 0 "Original", 1 "Smooth" (mipmapped textures drawn with their levels).
void set_texture_mipmaps(uint32_t value);
// "texture_anisotropy": 0 "Off", then "2x", "4x", "8x", "16x"; larger values are taken as 16x.
void set_texture_anisotropy(uint32_t value);

} // namespace vessik::options
