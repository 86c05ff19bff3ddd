// PNG and DDS: the DDS bytes the packs rely on, the header reader's cases, and the decoders'
// refusal of files that lie about their size.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/scratch_folder.hpp"
#include "vessik/upscale/codecs.hpp"

namespace vessik::upscale {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

Image gradient(uint32_t w, uint32_t h) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < image.rgba.size(); i++) {
        image.rgba[i] = uint8_t(i * 13 + i / 7);
    }
    return image;
}

// A PNG written chunk by chunk: colour type 0 (grey) or 3 (palette), 8 bits, one filter byte
// of 0 before each row of `rows`.
std::vector<uint8_t> handmadePng(uint32_t w, uint32_t h, uint8_t colourType, const std::vector<uint8_t>& palette,
                                 const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        for (int i = 3; i >= 0; i--) out.push_back(uint8_t(data.size() >> (8 * i)));
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
        for (int i = 3; i >= 0; i--) out.push_back(uint8_t(crc >> (8 * i)));
    };
    std::vector<uint8_t> ihdr = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                 uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                 8, colourType, 0, 0, 0};
    chunk("IHDR", ihdr);
    if (!palette.empty()) chunk("PLTE", palette);
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, rows.data(), uLong(rows.size()));
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

TEST(DdsTest, WritesTheMipChainPacksExpect) {
    std::vector<uint8_t> one = encode_dds(Image{1, 1, {1, 2, 3, 4}});
    ASSERT_EQ(one.size(), 152u);
    EXPECT_EQ(std::string(one.begin(), one.begin() + 4), "DDS ");
    EXPECT_EQ(le32(one, 8), 0x100Fu);
    EXPECT_EQ(le32(one, 28), 1u);
    EXPECT_EQ(le32(one, 108), 0x1000u);
    EXPECT_EQ(std::string(one.begin() + 84, one.begin() + 88), "DX10");
    EXPECT_EQ(le32(one, 128), 28u);
    EXPECT_EQ(le32(one, 132), 3u);
    EXPECT_EQ(le32(one, 140), 1u);

    // 5 x 3: levels 5 x 3, 2 x 1 (columns 0-1 and 2-3 of rows 0-1; column 4 and row 2 dropped),
    // 1 x 1.
    Image source{5, 3, std::vector<uint8_t>(5 * 3 * 4, 255)};
    for (uint32_t x = 0; x < 5; x++) {
        for (uint32_t y = 0; y < 3; y++) {
            source.rgba[(y * 5 + x) * 4] = uint8_t(x * 40 + y * 10);
        }
    }
    std::vector<uint8_t> dds = encode_dds(source);
    ASSERT_EQ(dds.size(), 148u + 60 + 8 + 4);
    EXPECT_EQ(le32(dds, 8), 0x2100Fu);
    EXPECT_EQ(le32(dds, 28), 3u);
    EXPECT_EQ(le32(dds, 108), 0x401008u);
    EXPECT_EQ(le32(dds, 12), 3u);
    EXPECT_EQ(le32(dds, 16), 5u);
    EXPECT_EQ(le32(dds, 20), 20u);
    const uint8_t* level1 = dds.data() + 148 + 60;
    EXPECT_EQ(level1[0], 25);  // (0 + 40 + 10 + 50) / 4
    EXPECT_EQ(level1[4], 105); // (80 + 120 + 90 + 130) / 4
    EXPECT_EQ(dds[148 + 60 + 8], 65); // the 2 x 1 level halved

    EXPECT_EQ(encode_dds(gradient(256, 64)).size() - 148,
              size_t(256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1) * 4);
    Image back;
    ASSERT_TRUE(decode_dds(dds, back));
    EXPECT_EQ(back.width, 5u);
    EXPECT_EQ(back.rgba, source.rgba);
}

TEST(DdsTest, HalvingWeighsColourByAlpha) {
    Image mixed{2, 2, {255, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}};
    EXPECT_EQ(halve_image(mixed).rgba, (std::vector<uint8_t>{255, 0, 0, 64}));
    Image clear{2, 2, {0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}};
    EXPECT_EQ(halve_image(clear).rgba, (std::vector<uint8_t>{25, 0, 1, 0}));
    Image column{1, 3, {10, 0, 0, 255, 20, 0, 0, 255, 99, 0, 0, 255}};
    EXPECT_EQ(halve_image(column).rgba, (std::vector<uint8_t>{15, 0, 0, 255}));
}

std::vector<uint8_t> legacyHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> h(148, 0);
    std::memcpy(h.data(), "DDS ", 4);
    put32(h, 4, 124);
    put32(h, 12, height);
    put32(h, 16, width);
    put32(h, 76, 32);
    return h;
}

TEST(DdsTest, HeaderCases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
        bool ok;
        DdsInfo want;
    };
    auto dxt1 = legacyHeader(10, 8);
    put32(dxt1, 80, 4);
    std::memcpy(dxt1.data() + 84, "DXT1", 4);

    auto rgba = legacyHeader(3, 2);
    put32(rgba, 80, 0x41);
    put32(rgba, 88, 32);
    put32(rgba, 92, 0xFF), put32(rgba, 96, 0xFF00), put32(rgba, 100, 0xFF0000), put32(rgba, 104, 0xFF000000);

    auto fiveFaces = legacyHeader(4, 4);
    put32(fiveFaces, 112, 0x200 | 0x7C00);
    auto sixFaces = fiveFaces;
    put32(sixFaces, 112, 0xFE00);

    auto dx10Cube = legacyHeader(4, 4);
    put32(dx10Cube, 80, 4);
    std::memcpy(dx10Cube.data() + 84, "DX10", 4);
    put32(dx10Cube, 128, 72), put32(dx10Cube, 132, 3), put32(dx10Cube, 136, 4), put32(dx10Cube, 140, 6);
    put32(dx10Cube, 24, 5);
    auto volume = dx10Cube;
    put32(volume, 132, 4);

    auto badMagic = legacyHeader(4, 4);
    badMagic[3] = 'X';
    auto shortInput = dx10Cube;
    shortInput.resize(147);

    const Case cases[] = {
        {"legacy DXT1", dxt1, true,
         {.format = 71, .dimension = 1, .width = 10, .height = 8, .row_pitch = 24, .slice_pitch = 48,
          .bits_per_pixel = 64, .block_width = 4, .block_height = 4, .compressed = true, .data_offset = 128}},
        {"legacy RGBA masks", rgba, true,
         {.format = 28, .width = 3, .height = 2, .row_pitch = 12, .slice_pitch = 24, .bits_per_pixel = 32}},
        {"legacy cube with five faces", fiveFaces, false, {}},
        {"legacy cube", sixFaces, true, {.dimension = 3, .width = 4, .height = 4, .row_pitch = 16,
                                         .slice_pitch = 64, .bits_per_pixel = 32}},
        {"DX10 cube", dx10Cube, true,
         {.format = 72, .dimension = 3, .width = 4, .height = 4, .array_size = 6, .row_pitch = 8, .slice_pitch = 8,
          .bits_per_pixel = 64, .block_width = 4, .block_height = 4, .compressed = true, .srgb = true,
          .data_offset = 148}},
        {"DX10 volume", volume, true,
         {.format = 72, .dimension = 2, .width = 4, .height = 4, .depth = 5, .row_pitch = 8, .slice_pitch = 8,
          .bits_per_pixel = 64, .block_width = 4, .block_height = 4, .compressed = true, .srgb = true,
          .data_offset = 148}},
        {"wrong magic", badMagic, false, {}},
        {"shorter than a DX10 header", shortInput, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsInfo info;
        ASSERT_EQ(parse_dds_header(c.header, info), c.ok);
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(info.format, c.want.format);
        EXPECT_EQ(info.dimension, c.want.dimension);
        EXPECT_EQ(info.width, c.want.width);
        EXPECT_EQ(info.height, c.want.height);
        EXPECT_EQ(info.depth, c.want.depth);
        EXPECT_EQ(info.array_size, c.want.array_size);
        EXPECT_EQ(info.row_pitch, c.want.row_pitch);
        EXPECT_EQ(info.slice_pitch, c.want.slice_pitch);
        EXPECT_EQ(info.bits_per_pixel, c.want.bits_per_pixel);
        EXPECT_EQ(info.block_width, c.want.block_width);
        EXPECT_EQ(info.block_height, c.want.block_height);
        EXPECT_EQ(info.compressed, c.want.compressed);
        EXPECT_EQ(info.srgb, c.want.srgb);
        EXPECT_EQ(info.data_offset, c.want.data_offset);
    }
}

TEST(DdsTest, DecodeRefusesSizesTheDataCannotHold) {
    std::vector<uint8_t> good = encode_dds(gradient(4, 4));
    struct Case {
        const char* name;
        uint32_t width, height;
        size_t length;
    };
    const Case cases[] = {
        // 0x40000000 * 4 * 4 wraps to 0 in 32 bits, which once passed the length check.
        {"product wraps in 32 bits", 0x40000000, 4, good.size()},
        {"product wraps to a small size", 0x40000001, 1, good.size()},
        {"beyond the side limit", kMaxDecodedSide + 1, 1, good.size()},
        {"data cut short", 4, 4, 148 + 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        put32(bytes, 16, c.width);
        put32(bytes, 12, c.height);
        bytes.resize(c.length);
        Image out;
        EXPECT_FALSE(decode_dds(bytes, out));
        EXPECT_FALSE(decode_image(bytes, out));
    }
    std::vector<uint8_t> notRgba8 = good;
    put32(notRgba8, 128, 87);
    Image out;
    EXPECT_FALSE(decode_image(notRgba8, out));
}

TEST(PngTest, WrittenFilesPassPngcheckAndReadBack) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    Image image = gradient(7, 5);
    ASSERT_TRUE(write_png(folder / "t.png", image));
    std::string command = "pngcheck -q '" + (folder / "t.png").string() + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck refused the file (is it installed?)";
    Image back;
    ASSERT_TRUE(load_image_file(folder / "t.png", back));
    EXPECT_EQ(back.width, 7u);
    EXPECT_EQ(back.rgba, image.rgba);
    std::vector<uint8_t> empty;
    EXPECT_FALSE(encode_png(Image{}, empty));
}

TEST(PngTest, AnyPictureBecomesRgbaAndHugeOnesAreRefused) {
    Image grey;
    ASSERT_TRUE(decode_image(handmadePng(2, 1, 0, {}, {0, 10, 200}), grey));
    EXPECT_EQ(grey.rgba, (std::vector<uint8_t>{10, 10, 10, 255, 200, 200, 200, 255}));
    Image indexed;
    ASSERT_TRUE(decode_image(handmadePng(2, 1, 3, {1, 2, 3, 4, 5, 6}, {0, 1, 0}), indexed));
    EXPECT_EQ(indexed.rgba, (std::vector<uint8_t>{4, 5, 6, 255, 1, 2, 3, 255}));

    // A row of 16384 decodes; one more pixel on a side is refused before any pixel memory is
    // asked for, however small the file.
    Image wide;
    ASSERT_TRUE(decode_image(handmadePng(kMaxDecodedSide, 1, 0, {}, std::vector<uint8_t>(kMaxDecodedSide + 1)), wide));
    EXPECT_EQ(wide.width, kMaxDecodedSide);
    Image kept{1, 1, {9, 9, 9, 9}};
    EXPECT_FALSE(decode_image(handmadePng(kMaxDecodedSide + 1, 1, 0, {}, std::vector<uint8_t>(kMaxDecodedSide + 2)),
                              kept));
    EXPECT_FALSE(decode_image(handmadePng(20000, 20000, 0, {}, {0, 0}), kept));
    EXPECT_EQ(kept.rgba, (std::vector<uint8_t>{9, 9, 9, 9}));
    EXPECT_FALSE(decode_image(std::vector<uint8_t>{1, 2, 3}, kept));
}

} // namespace
} // namespace vessik::upscale
