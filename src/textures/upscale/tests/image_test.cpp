// Picture helpers: keys, hashes, the TMEM decoder, the detail test, the resamplers and the file
// helpers, each against what callers and stored keys rely on.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <xxhash.h>

#include "testsupport/scratch_folder.hpp"
#include "vessik/upscale/image.hpp"

namespace vessik::upscale {
namespace {

using Pixel = std::array<uint8_t, 4>;

Pixel pixelAt(const Image& image, uint32_t x, uint32_t y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Image picture(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) { return {width, height, std::move(rgba)}; }

TEST(KeysTest, Hex16AndItsReader) {
    EXPECT_EQ(hex16(0), "0000000000000000");
    EXPECT_EQ(hex16(0x00ABCDEF01234567ull), "00abcdef01234567");
    struct Case {
        std::string text;
        bool ok;
        uint64_t value;
    };
    const Case cases[] = {
        {"00000000000000ffabc", true, 255},
        {"00AbCdEf01234567", true, 0x00ABCDEF01234567ull},
        {"0000", false, 0},
        {"000000000000000g", false, 0},
        {"12x4567890123456", false, 0x12}, // the digits before the first other character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t value = 99;
        EXPECT_EQ(parse_hex16(c.text, value), c.ok);
        if (c.ok || c.text.size() >= 16) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(HashesTest, ImageAndBytesKeysHashWhatCallersStore) {
    Image image = picture(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> stream = {2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(image_hash(image), XXH3_64bits(stream.data(), stream.size()));

    std::vector<uint8_t> indices = {0, 1, 2, 3};
    std::vector<uint8_t> bytesStream = {4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(bytes_hash(indices, 4, 1, 1), XXH3_64bits(bytesStream.data(), bytesStream.size()) | 1);
    EXPECT_NE(bytes_hash(indices, 4, 1, 1), bytes_hash(indices, 4, 1, 0));
    for (uint32_t c = 0; c < 64; c++) {
        EXPECT_EQ(bytes_hash({}, c, 0, 0) & 1, 1u);
    }
}

TEST(HashesTest, Rgba16KeyIsTheKeyOfTheDecodedPicture) {
    // Four texels per row fill whole words: the key is that of the plain RGBA5551 picture.
    std::vector<uint8_t> texels(4 * 3 * 2);
    for (size_t i = 0; i < texels.size(); i++) {
        texels[i] = uint8_t(i * 37 + 1);
    }
    Image plain = picture(4, 3, std::vector<uint8_t>(4 * 3 * 4));
    for (uint32_t i = 0; i < 12; i++) {
        uint32_t v = uint32_t(texels[2 * i]) << 8 | texels[2 * i + 1];
        auto e5 = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
        plain.rgba[4 * i] = e5(v >> 11), plain.rgba[4 * i + 1] = e5((v >> 6) & 31);
        plain.rgba[4 * i + 2] = e5((v >> 1) & 31), plain.rgba[4 * i + 3] = (v & 1) ? 255 : 0;
    }
    EXPECT_EQ(rgba16_hash(texels, 4, 3), image_hash(plain));
    // Two texels per row round the decode line down to 0 words: every row decodes as row 0.
    // Stored keys depend on it.
    std::vector<uint8_t> narrow = {0xFF, 0xFF, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78};
    Image rowZero = picture(2, 2, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255});
    EXPECT_EQ(rgba16_hash(narrow, 2, 2), image_hash(rowZero));
    // Texels short of the sizes, or sizes beyond TMEM, read nothing outside.
    EXPECT_EQ(rgba16_hash({}, 0, 0), image_hash(Image{}));
    rgba16_hash(narrow, 4000, 3);
}

struct TmemCase {
    const char* name;
    uint32_t fmt, siz, address, line, palette, tlut;
    std::vector<std::pair<uint32_t, uint8_t>> bytes; // TMEM bytes set before decoding
    uint32_t x, y;
    Pixel want;
    uint8_t index = 0;
};

TEST(DecodeTmemTest, TexelsOfEveryFormat) {
    const TmemCase cases[] = {
        {"IA4 nibble F", 3, 0, 0, 1, 0, 0, {{0, 0xFE}}, 0, 0, {255, 255, 255, 255}},
        {"IA4 nibble E", 3, 0, 0, 1, 0, 0, {{0, 0xFE}}, 1, 0, {255, 255, 255, 0}},
        {"I4", 4, 0, 0, 1, 0, 0, {{0, 0x3C}}, 1, 0, {204, 204, 204, 204}},
        {"CI4 without palette", 2, 0, 0, 1, 2, 0, {{0, 0x3C}}, 0, 0, {35, 35, 35, 35}},
        {"IA8", 3, 1, 0, 1, 0, 0, {{2, 0x5A}}, 2, 0, {85, 85, 85, 170}},
        {"I8", 4, 1, 0, 1, 0, 0, {{2, 0x5A}}, 2, 0, {0x5A, 0x5A, 0x5A, 0x5A}},
        {"RGBA16", 0, 2, 0, 1, 0, 0, {{0, 0xF8}, {1, 0x01}}, 0, 0, {255, 0, 0, 255}},
        {"IA16", 3, 2, 0, 1, 0, 0, {{0, 0x80}, {1, 0x40}}, 0, 0, {0x80, 0x80, 0x80, 0x40}},
        {"I16", 4, 2, 0, 1, 0, 0, {{0, 0x80}, {1, 0x40}}, 0, 0, {0x80, 0x40, 0x80, 0x40}},
        // Row 1 of a 16-bit texture, line 1: texel 0 at base + 8 + 4, texel 2 at base + 8.
        {"odd row swapped, texel 0", 4, 2, 2, 1, 0, 0, {{16 + 8 + 4, 7}, {16 + 8 + 5, 9}}, 0, 1, {7, 9, 7, 9}},
        {"odd row swapped, texel 2", 4, 2, 2, 1, 0, 0, {{16 + 8, 7}, {16 + 8 + 1, 9}}, 2, 1, {7, 9, 7, 9}},
        {"line 0 never swaps", 4, 2, 0, 0, 0, 0, {{0, 7}, {1, 9}}, 0, 1, {7, 9, 7, 9}},
        // CI4, palette 3, RGBA16 entries from 0x980 + 8 * index.
        {"CI4 palette 3", 2, 0, 0, 1, 3, 0x8000, {{0, 0x50}, {0x980 + 40, 0x07}, {0x980 + 41, 0xC1}}, 0, 0,
         {0, 255, 0, 255}, 5},
        {"CI8 IA16 palette", 2, 1, 0, 1, 0, 0xC000, {{0, 200}, {0x800 + 1600, 0x33}, {0x800 + 1601, 0x44}}, 0, 0,
         {0x33, 0x33, 0x33, 0x44}, 200},
        {"CI8 undecoded palette", 2, 1, 0, 1, 0, 0x4000, {{0, 9}}, 0, 0, {0, 0, 0, 255}, 9},
        // With a palette the texels wrap at 2 KB: offset 0x900 reads 0x100.
        {"palette texels wrap at 2 KB", 2, 1, 0x120, 1, 0, 0xC000, {{0x100, 1}, {0x808, 0x60}, {0x809, 0x70}}, 0, 0,
         {0x60, 0x60, 0x60, 0x70}, 1},
        {"RGBA32 upper half", 0, 3, 0, 2, 0, 0, {{2, 1}, {3, 2}, {0x802, 3}, {0x803, 4}}, 1, 0, {1, 2, 3, 4}},
        {"RGBA32 wraps at 2 KB", 0, 3, 0x100, 2, 0, 0, {{0, 1}, {1, 2}, {0x800, 3}, {0x801, 4}}, 0, 0, {1, 2, 3, 4}},
        {"32-bit IA even texel", 3, 3, 0, 2, 0, 0, {{2, 5}, {3, 6}}, 0, 0, {5, 6, 5, 6}},
        {"32-bit IA odd texel", 3, 3, 0, 2, 0, 0, {{4, 5}, {5, 6}}, 1, 0, {5, 6, 5, 6}},
        {"YUV is black", 1, 2, 0, 1, 0, 0, {{0, 0xFF}}, 0, 0, {0, 0, 0, 255}},
        {"unknown format is black", 7, 1, 0, 1, 0, 0, {{0, 0xFF}}, 0, 0, {0, 0, 0, 255}},
    };
    for (const TmemCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> tmem(4096, 0);
        for (auto [at, value] : c.bytes) {
            tmem[at] = value;
        }
        std::vector<uint8_t> indices = {42};
        Image image = decode_tmem(tmem.data(), c.fmt, c.siz, c.address, c.line, c.palette, c.tlut, 4, 2, &indices);
        ASSERT_EQ(image.rgba.size(), 4u * 2 * 4);
        EXPECT_EQ(pixelAt(image, c.x, c.y), c.want);
        ASSERT_EQ(indices.size(), 8u);
        EXPECT_EQ(indices[c.y * 4 + c.x], c.index);
    }
    EXPECT_TRUE(decode_tmem(std::vector<uint8_t>(4096).data(), 0, 2, 0, 1, 0, 0, 0, 5).rgba.empty());
}

TEST(DecodeTmemTest, ExtremeParametersStayInsideTmem) {
    std::vector<uint8_t> exact(4096, 0xA5); // the address sanitizer sees any read past it
    for (uint32_t siz = 0; siz < 5; siz++) {
        for (uint32_t tlut : {0u, 0x8000u, 0xC000u}) {
            Image image = decode_tmem(exact.data(), siz == 3 ? 0 : 2, siz, 0xFFFF, 0x1FF, 31, tlut, 300, 3);
            EXPECT_EQ(image.rgba.size(), 300u * 3 * 4);
        }
    }
}

TEST(PictureTest, HasDetail) {
    auto solid = [](uint32_t w, uint32_t h) { return picture(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 7)); };
    Image spotted = solid(4, 16);
    spotted.rgba.back() = 8;
    Image spottedSmall = solid(16, 3);
    spottedSmall.rgba.back() = 8;
    EXPECT_FALSE(has_detail(solid(8, 8)));
    EXPECT_TRUE(has_detail(spotted));
    EXPECT_FALSE(has_detail(spottedSmall));
    EXPECT_FALSE(has_detail(Image{}));
}

TEST(PictureTest, Resamplers) {
    Image row = picture(4, 1, {0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 31, 0, 0, 0});
    Image half = resize_area(row, 2, 1);
    EXPECT_EQ(half.rgba, (std::vector<uint8_t>{5, 0, 0, 0, 25, 0, 0, 0}));
    // Enlarging repeats the lower source pixel.
    Image wide = resize_area(picture(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}), 5, 1);
    EXPECT_EQ(wide.rgba, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
    EXPECT_TRUE(resize_area(row, 0, 3).rgba.empty());

    Image ramp = picture(2, 1, {0, 0, 0, 0, 100, 200, 255, 255});
    Image smooth = resize_bilinear(ramp, 4, 1);
    EXPECT_EQ(smooth.rgba,
              (std::vector<uint8_t>{0, 0, 0, 0, 25, 50, 64, 64, 75, 150, 191, 191, 100, 200, 255, 255}));
    Image source = picture(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    EXPECT_EQ(resize_bilinear(source, 3, 2).rgba, source.rgba);
    EXPECT_EQ(resize_bilinear(source, 0, 2).width, 0u);
}

TEST(FilesTest, WriteReplacesWholeAndReadRefusesWhatIsNotAFile) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    auto target = folder / "b.png";
    std::vector<uint8_t> first = {1, 2, 3}, second = {4, 5};
    ASSERT_TRUE(write_file(target, first));
    ASSERT_TRUE(write_file(target, second));
    EXPECT_EQ(read_file(target), second);
    EXPECT_FALSE(std::filesystem::exists(folder / "b.png.part"));
    EXPECT_FALSE(write_file(folder / "missing" / "c.png", first));
    EXPECT_TRUE(read_file(folder.path()).empty());
    EXPECT_TRUE(read_file(folder / "absent").empty());
}

} // namespace
} // namespace vessik::upscale
