#include "vessik/catalog/texture_hash.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace vessik::catalog {

namespace {

// One hash stream with the optional record of which byte values went into it (a TLUT's texels
// select the palette entries that are hashed from version 5 on).
class Stream {
public:
    explicit Stream(bool trackBytes) : track_(trackBytes) {
        XXH3_64bits_reset(&state_);
        if (track_) {
            std::memset(seen_, 0, sizeof seen_);
        }
    }

    void texels(const uint8_t* p, uint32_t n) {
        if (n == 0) {
            return;
        }
        XXH3_64bits_update(&state_, p, n);
        if (track_) {
            markSeen(p, n);
        }
    }
    void bytes(const void* p, size_t n) { XXH3_64bits_update(&state_, p, n); }
    uint64_t digest() { return XXH3_64bits_digest(&state_); }
    const uint8_t* seen() const { return seen_; }

private:
    // Texel bytes are copied to a local block first: the flag stores may alias any byte of the
    // texels but never the local copy, so each byte is loaded once.
    void markSeen(const uint8_t* p, uint32_t n) {
        uint8_t block[64];
        uint32_t i = 0;
        for (; i + sizeof block <= n; i += sizeof block) {
            std::memcpy(block, p + i, sizeof block);
            for (uint8_t b : block) {
                seen_[b] = 1;
            }
        }
        for (; i < n; i++) {
            seen_[p[i]] = 1;
        }
    }

    XXH3_state_t state_;
    bool track_;
    uint8_t seen_[256];
};

struct Area {
    const uint8_t* tmem;
    uint32_t offset; // 0, or 2048 for the upper half of a 32-bit RGBA texture
    uint32_t size;   // A: 2048 or 4096
    uint32_t version;
};

// One row of n bytes at address a of the area; odd rows of a word-swapped load from version 4
// on feed only the bytes of their last partial 64-bit word that belong to the row.
void hashRow(Stream& s, const Area& area, uint32_t a, uint32_t n, bool odd) {
    const uint8_t* base = area.tmem + area.offset;
    if (uint64_t(a) + n > area.size) {
        uint32_t first = area.size - a;
        s.texels(base + a, first);
        n = std::min(a, n - first);
        a = 0;
    }
    if (!odd || area.version < 4) {
        s.texels(base + a, n);
        return;
    }
    uint32_t whole = n & ~7u;
    s.texels(base + a, whole);
    a += whole;
    n -= whole;
    if (n >= 5) {
        s.texels(base + a, n - 4);
        s.texels(base + a + 4, 4);
    } else if (n >= 1) {
        s.texels(base + a + 4, n);
    }
}

void hashTexels(Stream& s, const Area& area, uint32_t start, uint32_t rowBytes, uint32_t stride, uint16_t height) {
    if (area.version >= 2 && stride > rowBytes) {
        for (uint32_t i = 0; i < height; i++) {
            hashRow(s, area, (start + i * stride) & (area.size - 1), rowBytes, (i & 1) != 0);
        }
        return;
    }
    // One block, wrapping once at the end of the area and never reaching its start again. The
    // 32-bit length of a height of 0 is meaningless but stays inside the area.
    uint32_t length = stride * (uint32_t(height) - 1) + rowBytes;
    const uint8_t* base = area.tmem + area.offset;
    if (uint64_t(start) + length <= area.size) {
        s.texels(base + start, length);
        return;
    }
    uint32_t first = area.size - start;
    s.texels(base + start, first);
    s.texels(base, std::min(start, length - first));
}

// The palette entries the texels used, each entry one 64-bit word; runs of marked entries go to
// the hash as one piece (the digest does not depend on how the stream is split).
void hashUsedPalette(Stream& s, const uint8_t* tmem, uint32_t paletteBase, bool fourBit) {
    uint64_t used[4] = {};
    const uint8_t* seen = s.seen();
    for (uint32_t b = 0; b < 256; b += 8) {
        uint64_t flags;
        std::memcpy(&flags, seen + b, 8);
        // The eight 0-or-1 flag bytes gathered into bits 0 to 7: bit k for value b + k.
        uint64_t bits = (flags * 0x0102040810204080ull) >> 56;
        if (bits == 0) {
            continue;
        }
        if (fourBit) {
            // Values b to b + 7 share their high nibble; their low nibbles are (b & 15) + k.
            used[0] |= (uint64_t(1) << (b >> 4)) | (bits << (b & 15));
        } else {
            used[b >> 6] |= bits << (b & 63);
        }
    }
    for (uint32_t word = 0; word < 4; word++) {
        uint64_t bits = used[word];
        while (bits != 0) {
            uint32_t first = uint32_t(std::countr_zero(bits));
            uint32_t run = uint32_t(std::countr_one(bits >> first));
            uint32_t entry = word * 64 + first;
            s.bytes(tmem + paletteBase + entry * 8, size_t(run) * 8);
            bits = run + first >= 64 ? 0 : bits & ~(((uint64_t(1) << run) - 1) << first);
        }
    }
}

} // namespace

uint64_t texture_hash(const uint8_t* tmem, const Tile& tile, uint16_t width, uint16_t height, uint32_t tlut,
                      uint32_t version) {
    const bool rgba32 = tile.format == 0 && tile.size == 3;
    const uint32_t areaSize = (rgba32 || (version >= 3 && tlut != 0)) ? 2048 : 4096;
    uint32_t rowBytes = (uint32_t(width) << (rgba32 ? 2 : tile.size & 3)) >> 1;
    if (rowBytes == 0) {
        rowBytes = 1;
    }
    const uint32_t stride = uint32_t(tile.line) * 8;
    const uint32_t start = (uint32_t(tile.tmem) * 8) & (areaSize - 1);
    // A palette number above 15 (a background record's wider field) would leave TMEM.
    const uint32_t paletteBase = tile.size == 0 ? 2048 + 128 * uint32_t(tile.palette & 15) : 2048;

    Stream s(version >= 5 && tlut != 0);
    hashTexels(s, {tmem, 0, areaSize, version}, start, rowBytes, stride, height);
    if (rgba32) {
        hashTexels(s, {tmem, 2048, areaSize, version}, start, rowBytes, stride, height);
    }
    if (tlut != 0) {
        if (version < 5) {
            s.bytes(tmem + paletteBase, tile.size == 0 ? 128 : 2048);
        } else {
            hashUsedPalette(s, tmem, paletteBase, tile.size == 0);
        }
    }
    uint8_t tail[12];
    tail[0] = uint8_t(width), tail[1] = uint8_t(width >> 8);
    tail[2] = uint8_t(height), tail[3] = uint8_t(height >> 8);
    for (int i = 0; i < 4; i++) {
        tail[4 + i] = uint8_t(tlut >> (8 * i));
    }
    tail[8] = uint8_t(tile.line), tail[9] = uint8_t(tile.line >> 8);
    tail[10] = tile.size;
    tail[11] = tile.format;
    s.bytes(tail, sizeof tail);
    return s.digest();
}

} // namespace vessik::catalog
