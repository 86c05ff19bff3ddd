// The two tests that let an S2DEX background be drawn as one texture: its content hash known to
// the texture cache, or its area a tile copy of a framebuffer.
#include <algorithm>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Prism {

bool RDP::hashTileImage(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t siz,
                        uint8_t fmt, uint16_t load, uint16_t palette, uint64_t& hash) {
    // A reversed area hashes nothing; rows counted backwards would make the run 4 GB long.
    if (lrs < uls || lrt < ult) {
        return false;
    }
    const TileDescriptor& d = tiles[tile & 7];
    const TextureImage& image = textureImage;
    const uint32_t rowBytes = (uint32_t(image.width) << image.siz) >> 1;
    const uint32_t start =
        image.address + (((uint32_t(uls) / 4) << image.siz) >> 1) + rowBytes * (uint32_t(ult) / 4);
    const uint64_t length = uint64_t(uint32_t(lrt) / 4 - uint32_t(ult) / 4) * rowBytes +
                            uint64_t((uint32_t(lrs) / 4 - uint32_t(uls) / 4) >> (4 - (d.siz & 3))) * 8 + 8;
    // One contiguous run of game memory as stored (words in host order); past the usable extent
    // it reads as zeros.
    XXH3_state_t s;
    XXH3_64bits_reset(&s);
    const Rdram& rdram = state->rdram;
    uint64_t inside = start >= rdram.size() ? 0 : std::min<uint64_t>(length, rdram.size() - start);
    if (inside > 0) {
        XXH3_64bits_update(&s, rdram.base() + start, size_t(inside));
    }
    static const uint8_t zeros[4096] = {};
    for (uint64_t left = length - inside; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, sizeof zeros));
        XXH3_64bits_update(&s, zeros, n);
        left -= n;
    }
    XXH3_64bits_update(&s, &siz, 1);
    XXH3_64bits_update(&s, &fmt, 1);
    XXH3_64bits_update(&s, &load, 2);
    XXH3_64bits_update(&s, &palette, 2);
    hash = XXH3_64bits_digest(&s);
    return state->textureKnown(hash);
}

bool RDP::canCopyFromFramebuffer(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    if (lrs < uls || !state->emulatorConfiguration.copyWithGPU) {
        return false;
    }
    const TileDescriptor& d = tiles[tile & 7];
    const uint32_t rowBytes = (uint32_t(textureImage.width) << textureImage.siz) >> 1;
    const uint32_t start =
        textureImage.address + (((uint32_t(uls) / 4) << textureImage.siz) >> 1) + rowBytes * (uint32_t(ult) / 4);
    const uint32_t rows = uint32_t(lrt) / 4 - uint32_t(ult) / 4 + 1;
    const uint32_t wordsPerRow = ((uint32_t(lrs) / 4 - uint32_t(uls) / 4) >> (4 - d.siz)) + 1;
    const uint32_t end = start + rowBytes * (rows - 1) + wordsPerRow * 8;
    checkImageOverlap(start, end);
    Framebuffer* f = state->framebufferManager.findMostRecentContaining(start, end);
    if (f == nullptr) {
        return false;
    }
    const uint32_t k = (d.siz == 3 && d.fmt == 0) ? 5 : 4;
    TileCopyDescriptor descriptor;
    return state->framebufferManager.tileCopyRegion(*f, start, end, uint32_t(d.line) << (k - d.siz), rows,
                                                    descriptor);
}

} // namespace Prism
