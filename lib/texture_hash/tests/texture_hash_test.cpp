// The texture content hash against the byte string each rule says it feeds: every case spells
// out the TMEM ranges (and the parameter tail) in order and compares with one-shot XXH3 of
// their concatenation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <xxhash.h>

#include "vessik/catalog/texture_hash.hpp"

namespace vessik::catalog {
namespace {

struct Tmem {
    uint8_t bytes[4096];
    explicit Tmem(uint32_t seed = 1) {
        uint32_t x = seed * 2654435761u + 7;
        for (uint8_t& b : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = uint8_t(x >> 11);
        }
    }
};

using Range = std::pair<uint32_t, uint32_t>; // start, length

std::vector<uint8_t> tail(uint16_t width, uint16_t height, uint32_t tlut, const Tile& t) {
    return {uint8_t(width),      uint8_t(width >> 8), uint8_t(height),     uint8_t(height >> 8),
            uint8_t(tlut),       uint8_t(tlut >> 8),  uint8_t(tlut >> 16), uint8_t(tlut >> 24),
            uint8_t(t.line),     uint8_t(t.line >> 8), t.size,             t.format};
}

uint64_t expected(const Tmem& tmem, const std::vector<Range>& ranges, const std::vector<uint8_t>& tailBytes) {
    std::vector<uint8_t> all;
    for (auto [start, length] : ranges) {
        all.insert(all.end(), tmem.bytes + start, tmem.bytes + start + length);
    }
    all.insert(all.end(), tailBytes.begin(), tailBytes.end());
    return XXH3_64bits(all.data(), all.size());
}

Tile tile(uint8_t format, uint8_t size, uint16_t line, uint16_t tmemWord, uint8_t palette = 0) {
    Tile t;
    t.format = format;
    t.size = size;
    t.line = line;
    t.tmem = tmemWord;
    t.palette = palette;
    return t;
}

struct Case {
    std::string name;
    Tile tile;
    uint16_t width, height;
    uint32_t tlut, version;
    std::vector<Range> ranges; // what the rules feed, before the tail
    uint8_t fill = 0;          // when non-zero, the texel bytes of ranges[0] hold this value
};

TEST(TextureHashTest, FeedsTheRangesEachRuleNames) {
    const std::vector<Case> cases = {
        // RGBA16 32 x 32, line 8: rows are contiguous, one block of 2048 bytes; no palette.
        {"block rgba16", tile(0, 2, 8, 0), 32, 32, 0, 5, {{0, 2048}}},
        {"no tlut hashes no palette (CI8)", tile(2, 1, 4, 0), 32, 8, 0, 5, {{0, 32 * 7 + 32}}},
        // A block of 512 bytes at 3840 wraps once: 256 from 3840, then 256 from 0.
        {"block wraps", tile(0, 2, 4, 480), 16, 16, 0, 5, {{3840, 256}, {0, 256}}},
        // 4096 bytes or more from 64: the wrapped part stops before the start.
        {"block never reaches its start", tile(0, 2, 16, 8), 64, 40, 0, 1, {{64, 4032}, {0, 64}}},
        // Row form: stride 24 bytes > row 12 bytes (RGBA16 width 6). Odd rows from version 4
        // feed the whole word, then the 4 bytes of the swapped half that belong to the row.
        {"odd 12-byte row v4",
         tile(0, 2, 3, 0),
         6,
         2,
         0,
         4,
         {{0, 12}, {24, 8}, {36, 4}}},
        {"odd 12-byte row v3", tile(0, 2, 3, 0), 6, 2, 0, 3, {{0, 12}, {24, 12}}},
        // Odd row of 6 bytes: bytes a and a+1, then a+4 to a+7.
        {"odd 6-byte row v5", tile(0, 2, 2, 0), 3, 2, 0, 5, {{0, 6}, {16, 2}, {20, 4}}},
        // Below version 2 the same texture is one block.
        {"row form only from v2", tile(0, 2, 3, 0), 6, 2, 0, 1, {{0, 24 + 12}}},
        // A row that runs past the area wraps to its start.
        {"row wraps", tile(0, 2, 4, 511), 8, 2, 0, 5, {{4088, 8}, {0, 8}, {24, 16}}},
        // 32-bit RGBA: the lower half's texels, then the same addresses + 2048; area 2048 always.
        {"rgba32", tile(0, 3, 8, 256 + 16), 16, 4, 0, 0, {{128, 64 * 3 + 32}, {2048 + 128, 64 * 3 + 32}}},
        // 4-bit with palette 3 and texels 0x10: entries 0 and 1, 16 bytes from 2048 + 384.
        {"ci4 used entries v5", tile(2, 0, 2, 0, 3), 32, 4, 0x8000, 5, {{0, 16 * 3 + 16}, {2048 + 384, 16}}, 0x10},
        {"ci4 whole palette v4", tile(2, 0, 2, 0, 3), 32, 4, 0x8000, 4, {{0, 16 * 3 + 16}, {2048 + 384, 128}}, 0x10},
        // With a TLUT, from version 3 the texel area is 2048: tmem 300 (2400) wraps to 352.
        {"tlut area from v3", tile(2, 1, 4, 300, 0), 32, 1, 0xC000, 3, {{352, 32}, {2048, 2048}}},
        {"tlut area below v3", tile(2, 1, 4, 300, 0), 32, 1, 0xC000, 2, {{2400, 32}, {2048, 2048}}},
        // 4-bit one texel wide: a 1-byte row; from version 2 a stride of one word is row form.
        {"one-texel 4-bit rows", tile(2, 0, 1, 0), 1, 3, 0, 2, {{0, 1}, {8, 1}, {16, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tmem tmem;
        if (c.fill != 0) {
            std::memset(tmem.bytes + c.ranges[0].first, c.fill, c.ranges[0].second);
        }
        uint64_t want = expected(tmem, c.ranges, tail(c.width, c.height, c.tlut, c.tile));
        EXPECT_EQ(texture_hash(tmem.bytes, c.tile, c.width, c.height, c.tlut, c.version), want);
    }
}

// A second, plain reading of the rules: every byte the stream holds is collected one by one,
// then hashed in one call.
std::vector<uint8_t> referenceStream(const uint8_t* tmem, const Tile& t, uint16_t width, uint16_t height, uint32_t tlut,
                                     uint32_t version) {
    const bool rgba32 = t.format == 0 && t.size == 3;
    const uint32_t area = (rgba32 || (version >= 3 && tlut != 0)) ? 2048 : 4096;
    uint32_t rowBytes = (uint32_t(width) << (rgba32 ? 2 : t.size)) >> 1;
    rowBytes = rowBytes == 0 ? 1 : rowBytes;
    const uint32_t stride = t.line * 8u;
    const uint32_t start = (t.tmem * 8u) & (area - 1);
    std::vector<uint8_t> texels;
    auto take = [&](uint32_t offset, uint32_t address, uint32_t count) {
        for (uint32_t k = 0; k < count; k++) {
            texels.push_back(tmem[offset + address + k]);
        }
    };
    auto half = [&](uint32_t offset) {
        if (version >= 2 && stride > rowBytes) {
            for (uint32_t i = 0; i < height; i++) {
                uint32_t a = (start + i * stride) & (area - 1), n = rowBytes;
                if (a + n > area) {
                    take(offset, a, area - a);
                    n = std::min(a, n - (area - a));
                    a = 0;
                }
                if (i % 2 == 0 || version < 4) {
                    take(offset, a, n);
                    continue;
                }
                take(offset, a, n / 8 * 8);
                a += n / 8 * 8;
                n %= 8;
                if (n >= 5) {
                    take(offset, a, n - 4);
                    take(offset, a + 4, 4);
                } else if (n >= 1) {
                    take(offset, a + 4, n);
                }
            }
            return;
        }
        uint32_t length = stride * (height - 1u) + rowBytes;
        if (start + length <= area) {
            take(offset, start, length);
        } else {
            take(offset, start, area - start);
            take(offset, 0, std::min(start, length - (area - start)));
        }
    };
    half(0);
    if (rgba32) {
        half(2048);
    }
    std::vector<uint8_t> all = texels;
    if (tlut != 0) {
        const uint32_t base = t.size == 0 ? 2048 + 128 * t.palette : 2048;
        bool used[256] = {};
        for (uint8_t b : texels) {
            if (t.size == 0) {
                used[b & 15] = used[b >> 4] = true;
            } else {
                used[b] = true;
            }
        }
        const uint32_t entries = t.size == 0 ? 16 : 256;
        for (uint32_t e = 0; e < entries; e++) {
            if (version < 5 || used[e]) {
                all.insert(all.end(), tmem + base + 8 * e, tmem + base + 8 * e + 8);
            }
        }
    }
    std::vector<uint8_t> tailBytes = tail(width, height, tlut, t);
    all.insert(all.end(), tailBytes.begin(), tailBytes.end());
    return all;
}

TEST(TextureHashTest, EveryVersionMatchesAPlainReadingOfTheRules) {
    uint32_t x = 0x9E3779B9u;
    auto next = [&](uint32_t bound) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x % bound;
    };
    for (int image = 0; image < 40; image++) {
        // Texel bytes drawn from a few values on some images, so that v5 hashes partial palettes.
        Tmem tmem(uint32_t(image) + 100);
        if (image % 2 == 1) {
            for (uint32_t i = 0; i < 2048; i++) {
                tmem.bytes[i] = uint8_t(tmem.bytes[i] % (image % 4 == 1 ? 3 : 40) * 17);
            }
        }
        for (int c = 0; c < 60; c++) {
            static constexpr uint8_t kFormats[] = {0, 2, 3, 4};
            static constexpr uint32_t kTluts[] = {0, 0x8000, 0xC000};
            Tile t = tile(kFormats[next(4)], uint8_t(next(4)), uint16_t(next(40)), uint16_t(next(512)),
                          uint8_t(next(16)));
            uint16_t width = uint16_t(1 + next(80)), height = uint16_t(1 + next(48));
            uint32_t tlut = kTluts[next(3)];
            for (uint32_t version = 0; version <= 5; version++) {
                std::vector<uint8_t> stream = referenceStream(tmem.bytes, t, width, height, tlut, version);
                ASSERT_EQ(texture_hash(tmem.bytes, t, width, height, tlut, version),
                          XXH3_64bits(stream.data(), stream.size()))
                    << "format " << int(t.format) << " size " << int(t.size) << " line " << t.line << " tmem "
                    << t.tmem << " palette " << int(t.palette) << " " << width << "x" << height << " tlut " << tlut
                    << " version " << version;
            }
        }
    }
}

TEST(TextureHashTest, VersionsAgreeWhereTheirRulesDoNot) {
    Tmem tmem(9);
    // Versions 0 and 1 are one form; an 8-bit palette that every value uses is whole in v5.
    for (uint32_t i = 0; i < 256; i++) {
        tmem.bytes[i] = uint8_t(i);
    }
    Tile ci8 = tile(2, 1, 4, 0);
    EXPECT_EQ(texture_hash(tmem.bytes, ci8, 32, 8, 0x8000, 4), texture_hash(tmem.bytes, ci8, 32, 8, 0x8000, 5));
    for (Tile t : {tile(0, 2, 5, 3), tile(2, 0, 1, 100, 7), tile(0, 3, 8, 0)}) {
        for (uint32_t tlut : {0u, 0x8000u}) {
            EXPECT_EQ(texture_hash(tmem.bytes, t, 17, 9, tlut, 0), texture_hash(tmem.bytes, t, 17, 9, tlut, 1));
        }
    }
    // Equal parameters and contents give equal hashes; a palette entry no texel uses changes
    // nothing in v5 but does in v4.
    Tile ci4 = tile(2, 0, 2, 0, 0);
    std::memset(tmem.bytes, 0x11, 128);
    uint64_t v5 = texture_hash(tmem.bytes, ci4, 16, 8, 0x8000, 5);
    uint64_t v4 = texture_hash(tmem.bytes, ci4, 16, 8, 0x8000, 4);
    tmem.bytes[2048 + 8 * 5] ^= 0xFF;
    EXPECT_EQ(texture_hash(tmem.bytes, ci4, 16, 8, 0x8000, 5), v5);
    EXPECT_NE(texture_hash(tmem.bytes, ci4, 16, 8, 0x8000, 4), v4);
}

TEST(TextureHashTest, ExtremeParametersStayInsideTmem) {
    // Run under the address sanitizer: nothing outside the 4096 bytes may be read.
    std::vector<uint8_t> exact(4096, 0x5A);
    for (uint16_t height : {uint16_t(0), uint16_t(1), uint16_t(0xFFFF)}) {
        for (uint16_t width : {uint16_t(0), uint16_t(1), uint16_t(0xFFFF)}) {
            for (uint8_t size = 0; size < 4; size++) {
                Tile t = tile(0, size, 0x1FF, 0x1FF, 0xFF);
                for (uint32_t version = 0; version <= 5; version++) {
                    texture_hash(exact.data(), t, width, height, 0xC000, version);
                    t.line = 0;
                    texture_hash(exact.data(), t, width, height, 0, version);
                }
            }
        }
    }
}

} // namespace
} // namespace vessik::catalog
