#pragma once
// Around any scaler: the source padded the way the console samples past its edges, the padding
// cut away again after scaling, alpha repaired where the scaler lost or blurred it, and a check
// that the result still looks like its source (the worker falls back to another scaler when it
// does not). Pure functions, any thread.
#include <cstdint>

#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

// Edge modes per axis, as the tile's settings give them; other values act as wrap.
enum EdgeMode : uint32_t { kEdgeWrap = 0, kEdgeMirror = 1, kEdgeClamp = 2 };

// The source coordinate that k (which may lie outside 0 to n - 1) samples.
int32_t map_edge(int64_t k, uint32_t n, uint32_t mode);

// (width + 2m) x (height + 2m), the margin repeating the picture by the modes.
Image pad_image(const Image& src, uint32_t margin, uint32_t hmode, uint32_t vmode);
// The scaled picture without its scaled margin; the whole picture when it fits the unpadded size
// at a whole factor instead; empty when neither fits.
Image crop_margin(const Image& scaled, const Image& source_size, uint32_t margin);
// An opaque source makes the result opaque; alpha the scaler dropped comes back from the source
// resized; a source whose alpha is only 0 and 255 gets hard alpha again.
void restore_alpha(Image& scaled, const Image& source);
// Whether the scaled picture, brought back to the source's size, differs from it by at most 24
// per colour channel on average over the source's visible pixels.
bool matches_source(const Image& scaled, const Image& source);

} // namespace vessik::upscale
