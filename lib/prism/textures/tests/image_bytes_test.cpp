#include "prism/textures/image_bytes.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <string>

namespace Prism {
namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) out[at + i] = uint8_t(value >> (8 * i));
}

// A DDS header (with the DX10 extension when dxgi is not 0) followed by the pixel bytes.
std::vector<uint8_t> dds(uint32_t width, uint32_t height, uint32_t flags, uint32_t bits, const uint32_t masks[4],
                         const char* fourCC, uint32_t dxgi, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> file(128 + (dxgi != 0 ? 20 : 0));
    std::memcpy(file.data(), "DDS ", 4);
    put32(file, 4, 124);
    put32(file, 12, height);
    put32(file, 16, width);
    put32(file, 76, 32);
    put32(file, 80, flags);
    if (fourCC != nullptr) std::memcpy(&file[84], fourCC, 4);
    put32(file, 88, bits);
    for (int i = 0; i < 4; i++) put32(file, 92 + 4 * i, masks[i]);
    if (dxgi != 0) put32(file, 128, dxgi);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

std::vector<uint8_t> png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &file, int(width), int(height), 4, rgba.data(), int(width * 4));
    return file;
}

TEST(ImageBytesTest, DecodesPngAndUncompressedDds) {
    const std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};  // two pixels
    const uint32_t argb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const uint32_t abgr[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const uint32_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    const uint32_t none[4] = {};
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"png", png(2, 1, rgba), rgba},
        {"dds a8r8g8b8", dds(2, 1, 0x41, 32, argb, nullptr, 0, {30, 20, 10, 40, 70, 60, 50, 80}), rgba},
        {"dds a8b8g8r8", dds(2, 1, 0x41, 32, abgr, nullptr, 0, rgba), rgba},
        // Without the alpha flag the mask is ignored: opaque.
        {"dds x8r8g8b8", dds(2, 1, 0x40, 32, argb, nullptr, 0, {30, 20, 10, 0, 70, 60, 50, 0}),
         {10, 20, 30, 255, 50, 60, 70, 255}},
        {"dds r5g6b5", dds(2, 1, 0x40, 16, rgb565, nullptr, 0, {0x00, 0xF8, 0x1F, 0x00}),
         {255, 0, 0, 255, 0, 0, 255, 255}},
        {"dds dx10 rgba", dds(2, 1, 0x4, 0, none, "DX10", 28, rgba), rgba},
        {"dds dx10 bgra", dds(2, 1, 0x4, 0, none, "DX10", 87, {30, 20, 10, 40, 70, 60, 50, 80}), rgba},
    };
    for (const Case& c : cases) {
        auto image = decodeImageBytes(c.file.data(), c.file.size());
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(image->width, 2u) << c.name;
        EXPECT_EQ(image->height, 1u) << c.name;
        EXPECT_EQ(image->rgba, c.expected) << c.name;
    }
}

TEST(ImageBytesTest, RefusesWhatItCannotRead) {
    const uint32_t argb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const uint32_t none[4] = {};
    std::vector<uint8_t> truncatedPng = png(4, 4, std::vector<uint8_t>(64, 7));
    truncatedPng.resize(truncatedPng.size() / 2);
    const std::string garbage = "not an image at all";
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"garbage", {garbage.begin(), garbage.end()}},
        {"empty", {}},
        {"truncated png", truncatedPng},
        {"dxt1", dds(4, 4, 0x4, 0, none, "DXT1", 0, std::vector<uint8_t>(8))},
        {"dx10 bc7", dds(4, 4, 0x4, 0, none, "DX10", 98, std::vector<uint8_t>(16))},
        {"short pixels", dds(2, 2, 0x41, 32, argb, nullptr, 0, std::vector<uint8_t>(15))},
        {"short header", std::vector<uint8_t>{'D', 'D', 'S', ' ', 124, 0, 0, 0}},
        {"huge side", dds(1u << 20, 1, 0x41, 32, argb, nullptr, 0, {})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeImageBytes(c.file.data(), c.file.size()).has_value()) << c.name;
    }
}

} // namespace
} // namespace Prism
