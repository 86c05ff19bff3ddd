#include "vessik/upscale/image.hpp"

namespace vessik::upscale {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kBlack = {0, 0, 0, 255};

constexpr uint8_t widen5(uint32_t c) { return uint8_t((c << 3) | (c >> 2)); }

constexpr Rgba rgba5551(uint32_t v) {
    return {widen5(v >> 11), widen5((v >> 6) & 31), widen5((v >> 1) & 31), uint8_t((v & 1) != 0 ? 255 : 0)};
}

constexpr Rgba grey(uint8_t v) { return {v, v, v, v}; }

} // namespace

Image decode_tmem(const uint8_t* tmem, uint32_t fmt, uint32_t siz, uint32_t tmem_address, uint32_t line,
                  uint32_t palette, uint32_t tlut, uint32_t width, uint32_t height, std::vector<uint8_t>* indices) {
    Image image;
    if (indices != nullptr) {
        indices->assign(size_t(width) * height, 0);
    }
    if (width == 0 || height == 0) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);

    const bool rgba32 = fmt == 0 && siz == 3;
    const uint32_t shift = rgba32 ? 2 : (siz & 3);
    const uint32_t mask = (rgba32 || tlut != 0) ? 0x7FF : 0xFFF;
    const uint32_t base = tmem_address * 8;
    const uint32_t paletteBase = siz == 0 ? ((palette & 31) * 128) ^ 0x800 : 0x800;

    for (uint32_t y = 0; y < height; y++) {
        const uint32_t row = base + y * line * 8;
        // Odd rows of a block load have the halves of each 64-bit word swapped.
        const uint32_t swap = (y & 1) != 0 && line != 0 ? 4 : 0;
        auto at = [&](uint32_t offset, uint32_t m) { return (row + (offset ^ swap)) & m; };
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t offset = (x << shift) >> 1;
            const uint8_t b0 = tmem[at(offset, mask)];
            const uint8_t b1 = tmem[at(offset + 1, mask)];
            const uint32_t n = (x & 1) == 0 ? b0 >> 4 : b0 & 15u;
            Rgba c = kBlack;
            uint8_t index = 0;
            if (siz > 3) {
                // No such texel size: black.
            } else if (tlut != 0) {
                index = uint8_t(siz == 0 ? n : b0);
                const uint32_t entry = paletteBase + 8u * index; // at most 0xFF8
                const uint8_t hi = tmem[entry], lo = tmem[entry + 1];
                if (tlut == 0xC000) {
                    c = {hi, hi, hi, lo};
                } else if (tlut == 0x8000) {
                    c = rgba5551((uint32_t(hi) << 8) | lo);
                }
            } else if (fmt == 1 || fmt > 4) {
                // YUV and unknown formats: black.
            } else if (siz == 0) {
                if (fmt == 3) {
                    const uint32_t i3 = n >> 1;
                    const uint8_t i = uint8_t((i3 << 5) | (i3 << 2) | (i3 >> 1));
                    c = {i, i, i, uint8_t((n & 1) != 0 ? 255 : 0)};
                } else if (fmt == 2) {
                    c = grey(uint8_t(palette * 16 + n));
                } else {
                    c = grey(uint8_t(n * 17));
                }
            } else if (siz == 1) {
                c = fmt == 3 ? Rgba{uint8_t((b0 >> 4) * 17), uint8_t((b0 >> 4) * 17), uint8_t((b0 >> 4) * 17),
                                    uint8_t((b0 & 15) * 17)}
                             : grey(b0);
            } else if (siz == 2) {
                if (fmt == 0) {
                    c = rgba5551((uint32_t(b0) << 8) | b1);
                } else if (fmt == 3) {
                    c = {b0, b0, b0, b1};
                } else {
                    c = {b0, b1, b0, b1};
                }
            } else if (rgba32) {
                // Blue and alpha lie at the same addresses in the upper half.
                c = {b0, b1, tmem[at(offset, mask) | 0x800], tmem[at(offset + 1, mask) | 0x800]};
            } else {
                const uint8_t b2 = tmem[at(offset + 2, 0xFFF)], b3 = tmem[at(offset + 3, 0xFFF)];
                c = (x & 1) == 0 ? Rgba{b2, b3, b2, b3} : Rgba{b0, b1, b0, b1};
            }
            uint8_t* out = &image.rgba[(size_t(y) * width + x) * 4];
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            if (indices != nullptr) {
                (*indices)[size_t(y) * width + x] = index;
            }
        }
    }
    return image;
}

} // namespace vessik::upscale
