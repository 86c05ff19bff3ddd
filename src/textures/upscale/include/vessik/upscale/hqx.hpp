#pragma once
// The built-in scaler: an edge-aware enlargement by 2 or 4 in the hqx family. Each source pixel
// compares its eight neighbours with itself in YUV (and alpha); where two side neighbours agree
// with each other but not with the centre, and the pattern is a diagonal edge rather than a
// crossing, a line end or a square corner, the sub-pixels on that side are blended toward them.
// Flat areas, one-pixel checkerboards, isolated dots and right-angle corners stay as the
// nearest-neighbour enlargement would draw them. Pure function, any thread.
#include <cstdint>

#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

// factor 4 scales by 4; any other factor scales by 2 (the only other factor in use). Pixels past
// the picture's edges repeat the edge pixel. Blends weight colour by alpha, so the colour of a
// transparent pixel never shows in an opaque one.
Image hqx_scale(const Image& src, uint32_t factor);

} // namespace vessik::upscale
