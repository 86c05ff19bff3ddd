#pragma once
// Recolour plans: one colouring of a texture gets upscaled, and its other colourings (paint
// variants, palette swaps) are rebuilt from that upscale. A plan records, per upscaled pixel,
// the blend of two source texels around it that best explains the pixel; applied to a new
// colouring it carries the upscaled detail onto the new colours.
//
// A built plan is read-only and may be applied from several threads at once.
#include <cstdint>
#include <vector>

#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

struct RecolorEntry {
    int16_t x = 0, y = 0; // nearest source texel, before edge mapping
    uint8_t k = 4, l = 4; // chosen neighbours, row-major over the 3 x 3 block, k <= l
    float t = 0;          // blend from neighbour k towards l
};

struct RecolorPlan {
    uint32_t width = 0, height = 0; // of the upscaled picture
    std::vector<RecolorEntry> entries;
};

// Rows are split into bands over up to `threads` threads (one band below 32 rows, else at most
// one per 16 rows); the calling thread takes the first band and joins the rest.
RecolorPlan build_recolor_plan(const Image& upscaled, const Image& source, uint32_t hmode, uint32_t vmode,
                               uint32_t threads);
// The upscale of `new_source`, a recolouring of `old_source` that `upscaled` was made from.
// Pixels whose 3 x 3 source block did not change stay as they are; `luma` carries detail as
// brightness alone.
Image apply_recolor_plan(const RecolorPlan& plan, const Image& upscaled, const Image& old_source,
                         const Image& new_source, uint32_t hmode, uint32_t vmode, bool luma);
Image recolor(const Image& upscaled, const Image& old_source, const Image& new_source, uint32_t hmode, uint32_t vmode,
              bool luma);
// Keeps each upscaled pixel's colour within its source block's range (3 levels of slack).
void clamp_chroma(Image& upscaled, const Image& source, uint32_t hmode, uint32_t vmode);

} // namespace vessik::upscale
