// CD-ROM Mode 1 sync pattern and the P and Q parity of its Reed-Solomon product code over
// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 (ECMA-130, annex A).
#include "chd/chd_file.hpp"

#include <array>
#include <cstring>

namespace vessik::chd {
namespace {

struct Tables {
    std::array<uint8_t, 256> forward{}; // multiply by alpha
    std::array<uint8_t, 256> backward{};
    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t j = (i << 1) ^ (i & 0x80 ? 0x11d : 0);
            forward[i] = uint8_t(j);
            backward[i ^ j] = uint8_t(i);
        }
    }
};

// One parity vector: `major_count` codewords of `minor_count` bytes each, taken from the header
// onward (offset 12) in the diagonal order the standard gives.
void compute_parity(uint8_t* sector, uint32_t major_count, uint32_t minor_count, uint32_t major_mult,
                    uint32_t minor_inc, uint32_t parity_offset) {
    static const Tables t;
    const uint8_t* src = sector + 12;
    uint8_t* dest = sector + parity_offset;
    const uint32_t size = major_count * minor_count;
    for (uint32_t major = 0; major < major_count; ++major) {
        uint32_t index = (major >> 1) * major_mult + (major & 1);
        uint8_t a = 0, b = 0;
        for (uint32_t minor = 0; minor < minor_count; ++minor) {
            uint8_t v = src[index];
            index += minor_inc;
            if (index >= size) index -= size;
            a ^= v;
            b ^= v;
            a = t.forward[a];
        }
        a = t.backward[t.forward[a] ^ b];
        dest[major] = a;
        dest[major + major_count] = a ^ b;
    }
}

} // namespace

void cd_regenerate_sector(uint8_t* sector) {
    static constexpr uint8_t sync[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::memcpy(sector, sync, sizeof sync);
    compute_parity(sector, 86, 24, 2, 86, 0x81c); // P
    compute_parity(sector, 52, 43, 86, 88, 0x8c8); // Q, over the data and P
}

} // namespace vessik::chd
