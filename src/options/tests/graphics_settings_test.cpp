#include <gtest/gtest.h>

#include "prism/render/renderer_settings.hpp"
#include "vessik/options/graphics_settings.hpp"

namespace vessik::options {
namespace {

TEST(GraphicsSettingsTest, OptionValuesReachTheRenderer) {
    const bool mipmapsBefore = Prism::texture_mipmaps_enabled;
    const uint32_t anisotropyBefore = Prism::texture_anisotropy_level;
    struct Case {
        uint32_t value;
        bool mipmaps;
        uint32_t anisotropy;
    };
    // Only "Smooth" (1) turns mipmaps on; anisotropy beyond 16x stays at 16x.
    for (const Case& c : {Case{0, false, 0}, Case{1, true, 1}, Case{2, false, 2}, Case{4, false, 4},
                          Case{9, false, 4}}) {
        set_texture_mipmaps(c.value);
        set_texture_anisotropy(c.value);
        EXPECT_EQ(Prism::texture_mipmaps_enabled, c.mipmaps) << c.value;
        EXPECT_EQ(Prism::texture_anisotropy_level, c.anisotropy) << c.value;
    }
    Prism::texture_mipmaps_enabled = mipmapsBefore;
    Prism::texture_anisotropy_level = anisotropyBefore;
}

} // namespace
} // namespace vessik::options
