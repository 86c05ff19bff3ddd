#include "vessik/upscale/image.hpp"

#include <algorithm>
#include <array>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace vessik::upscale {

namespace {

// XXH3-64 (seed 0, default secret) fed piece by piece; the state lives on the caller's stack.
class Hasher {
public:
    Hasher() {
        XXH3_INITSTATE(&state_);
        XXH3_64bits_reset(&state_);
    }
    void add(const void* bytes, size_t size) { XXH3_64bits_update(&state_, bytes, size); }
    void add32(uint32_t value) {
        std::array<uint8_t, 4> le = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        add(le.data(), le.size());
    }
    uint64_t digest() { return XXH3_64bits_digest(&state_); }

private:
    XXH3_state_t state_;
};

} // namespace

uint64_t image_hash(const Image& image) {
    Hasher h;
    h.add32(image.width);
    h.add32(image.height);
    h.add(image.rgba.data(), image.rgba.size());
    return h.digest();
}

uint64_t bytes_hash(std::span<const uint8_t> bytes, uint32_t a, uint32_t b, uint32_t c) {
    Hasher h;
    h.add32(a);
    h.add32(b);
    h.add32(c);
    h.add(bytes.data(), bytes.size());
    return h.digest() | 1;
}

uint64_t rgba16_hash(std::span<const uint8_t> bytes, uint32_t width, uint32_t height) {
    // Laid row by row as a block load leaves it (odd rows with their word halves swapped), then
    // decoded with the row length rounded down to whole words. For widths that are not a
    // multiple of 4 that decode line is shorter than the laid row; existing keys depend on it,
    // so it is kept.
    uint8_t tmem[4096] = {};
    const uint64_t rowBytes = uint64_t(width) * 2;
    for (uint64_t y = 0; y < height && rowBytes * y < sizeof tmem; y++) {
        // A swapped destination lies at most 4 bytes past its byte, so the row's laying can stop
        // there.
        const uint64_t end = std::min(rowBytes, sizeof tmem - rowBytes * y + 4);
        for (uint64_t k = 0; k < end; k++) {
            uint64_t to = rowBytes * y + ((y & 1) != 0 ? k ^ 4 : k);
            uint64_t from = y * rowBytes + k;
            if (to < sizeof tmem && from < bytes.size()) {
                tmem[to] = bytes[from];
            }
        }
    }
    return image_hash(decode_tmem(tmem, 0, 2, 0, uint32_t(rowBytes / 8), 0, 0, width, height));
}

} // namespace vessik::upscale
