#include "vessik/options/graphics_settings.hpp"

#include <algorithm>

#include "prism/render/renderer_settings.hpp"

namespace vessik::options {

void set_texture_mipmaps(uint32_t value) { Prism::texture_mipmaps_enabled = value == 1; }

void set_texture_anisotropy(uint32_t value) { Prism::texture_anisotropy_level = std::min(value, 4u); }

} // namespace vessik::options
