// CD-ROM Mode 1 sync pattern and the P and Q parity of its Reed-Solomon product code over
// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 (ECMA-130, annex A).
#include "chd/chd_file.hpp"

#include <array>
#include <cstring>

namespace vessik::chd {
namespace {

// Eight field elements a word: multiplying each by alpha (x) needs no table.
uint64_t times_alpha(uint64_t x) {
    const uint64_t high = x & 0x8080808080808080ull;
    return ((x & 0x7f7f7f7f7f7f7f7full) << 1) ^ ((high >> 7) * 0x1d);
}

// Division by 1 + alpha: the value i at index i ^ alpha i.
struct DivideTable {
    uint8_t value[256] = {};
    DivideTable() {
        for (uint32_t i = 0; i < 256; ++i) value[i ^ ((i << 1) ^ (i & 0x80 ? 0x11d : 0))] = uint8_t(i);
    }
};

// The parity pair of each codeword from its running value a and plain sum b (eight codewords to a
// word): (alpha a + b) / (1 + alpha), and that plus b.
void write_parity(const uint64_t* a, const uint64_t* b, uint32_t words, uint32_t count, uint8_t* dest) {
    static const DivideTable divide;
    uint8_t running[96], sum[96];
    for (uint32_t w = 0; w < words; ++w) {
        const uint64_t scaled = times_alpha(a[w]);
        std::memcpy(running + 8 * w, &scaled, 8);
        std::memcpy(sum + 8 * w, &b[w], 8);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t p = divide.value[running[i] ^ sum[i]];
        dest[i] = p;
        dest[i + count] = p ^ sum[i];
    }
}

// Each codeword runs a = alpha (a ^ v), b = b ^ v over its bytes; all codewords advance together.
// P: 86 codewords of 24 bytes, codeword c taking the bytes c + 86 k of the header and data.
void compute_p(uint8_t* sector) {
    const uint8_t* src = sector + 12;
    uint64_t a[11] = {}, b[11] = {};
    for (uint32_t k = 0; k < 24; ++k) {
        for (uint32_t w = 0; w < 11; ++w) {
            uint64_t v; // the last word's two extra lanes read past the row, inside the sector
            std::memcpy(&v, src + 86 * k + 8 * w, 8);
            a[w] = times_alpha(a[w] ^ v);
            b[w] ^= v;
        }
    }
    write_parity(a, b, 11, 86, sector + 0x81c);
}

// Q: 52 codewords of 43 bytes over the header, data and P, along diagonals: codewords 2j and
// 2j + 1 take the byte pair at (86 j + 88 k) mod 2236.
void compute_q(uint8_t* sector) {
    // Where each step's byte pairs lie: 43 steps of 26 pairs, every byte once.
    static const auto pairs = [] {
        std::array<uint16_t, 43 * 26> t{};
        for (uint32_t k = 0; k < 43; ++k)
            for (uint32_t j = 0; j < 26; ++j) t[k * 26 + j] = uint16_t((86 * j + 88 * k) % 2236);
        return t;
    }();
    const uint8_t* src = sector + 12;
    uint64_t a[7] = {}, b[7] = {};
    for (uint32_t k = 0; k < 43; ++k) {
        const uint16_t* at = &pairs[k * 26];
        for (uint32_t w = 0; w < 7; ++w) {
            uint64_t v = 0;
            const uint32_t n = w < 6 ? 4 : 2;
            for (uint32_t j = 0; j < n; ++j) {
                uint16_t pair;
                std::memcpy(&pair, src + at[4 * w + j], 2);
                v |= uint64_t(pair) << (16 * j);
            }
            a[w] = times_alpha(a[w] ^ v);
            b[w] ^= v;
        }
    }
    write_parity(a, b, 7, 52, sector + 0x8c8);
}

} // namespace

void cd_regenerate_sector(uint8_t* sector) {
    static constexpr uint8_t sync[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::memcpy(sector, sync, sizeof sync);
    compute_p(sector);
    compute_q(sector); // over the data and P
}

} // namespace vessik::chd
