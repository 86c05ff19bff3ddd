#pragma once
// A CPU model of the display processor's shading for one pixel, written from the hardware's
// rules: the combiner's inputs by kind (the numbering of the inspector's equation text), the
// blender's (P x A + M x B) over the framebuffer colour, alpha compare, tile wrapping and the
// noise the shaders draw. The raster shader tests compare the GPU
// against it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Prism::test {

using Color = std::array<float, 4>;

struct CombinerState {
    Color texel0{}, texel1{}, prim{}, shade{}, env{};
    std::array<float, 3> keyCenter{}, keyScale{};
    float noise = 0, lodFraction = 0, primLodFraction = 0, k4 = 0, k5 = 0;
};

struct BlenderState {
    Color blendColor{}, fogColor{};
    Color memory{}; // the framebuffer colour under the pixel
};

// The colour the pixel leaves in an RGBA8 target, or none when it is discarded. The flat inputs
// are the same at every pixel; `threshold` is the dithered alpha-compare threshold (0 to 255).
std::optional<Color> shadePixel(uint32_t ccL, uint32_t ccH, uint32_t omL, uint32_t omH, const CombinerState& inputs,
                                const BlenderState& blender, uint32_t ditherThreshold = 0);

// The per-pixel noise of the raster shaders: a value 0 to 255 for pixel (x, y) of a frame.
uint32_t pixelNoise(uint32_t frame, uint32_t x, uint32_t y, uint32_t salt);

// The dither-noise passes' noise of the red, green and blue channels at pixel (x, y) of draw
// `renderIndex`, from 0 to 7/255 x strength.
std::array<float, 3> ditherNoise(uint32_t frame, uint32_t renderIndex, uint32_t x, uint32_t y, float strength);

// A tile index clamped to [0, extent] when clamping, then mirrored or wrapped within a mask
// (mask: 1 << mask bits, 0 for none; cm bit 0 mirror, bit 1 clamp).
int wrapTexel(int index, uint32_t mask, uint32_t cm, int extent);

uint32_t packColor(const Color& color);
Color unpackColor(uint32_t texel);

} // namespace Prism::test
