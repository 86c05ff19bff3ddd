#include "prism/textures/image_bytes.hpp"

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>

namespace Prism {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kDdsHeaderEnd = 4 + 124;
constexpr size_t kDx10HeaderEnd = kDdsHeaderEnd + 20;

// DDS pixel-format flags and the DXGI formats read here.
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfFourCC = 0x4;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kDdpfLuminance = 0x20000;
constexpr uint32_t kDxgiR8G8B8A8Unorm = 28, kDxgiR8G8B8A8UnormSrgb = 29;
constexpr uint32_t kDxgiB8G8R8A8Unorm = 87, kDxgiB8G8R8A8UnormSrgb = 91;

uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One channel under a mask, scaled to 8 bits; `none` when the mask is empty.
uint8_t channel(uint32_t pixel, uint32_t mask, uint8_t none) {
    if (mask == 0) {
        return none;
    }
    const int shift = __builtin_ctz(mask);
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

std::optional<DecodedImage> decodePng(const uint8_t* bytes, size_t size) {
    if (size > size_t(INT32_MAX)) {
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(bytes, int(size), &w, &h, &channels) == 0 || w <= 0 || h <= 0 ||
        uint32_t(w) > kMaxDecodedImageSide || uint32_t(h) > kMaxDecodedImageSide) {
        return std::nullopt;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        return std::nullopt;
    }
    DecodedImage image{uint32_t(w), uint32_t(h), {}};
    image.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return image;
}

std::optional<DecodedImage> decodeDds(const uint8_t* bytes, size_t size) {
    if (size < kDdsHeaderEnd || readU32(bytes + 4) != 124 || readU32(bytes + 76) != 32) {
        return std::nullopt;
    }
    const uint32_t height = readU32(bytes + 12);
    const uint32_t width = readU32(bytes + 16);
    const uint32_t formatFlags = readU32(bytes + 80);
    if (width == 0 || height == 0 || width > kMaxDecodedImageSide || height > kMaxDecodedImageSide) {
        return std::nullopt;
    }
    uint32_t bits = 0, masks[4] = {};
    size_t dataOffset = kDdsHeaderEnd;
    if ((formatFlags & kDdpfFourCC) != 0) {
        if (std::memcmp(bytes + 84, "DX10", 4) != 0 || size < kDx10HeaderEnd) {
            return std::nullopt;  // block-compressed and other coded formats
        }
        const uint32_t dxgi = readU32(bytes + kDdsHeaderEnd);
        bits = 32;
        if (dxgi == kDxgiR8G8B8A8Unorm || dxgi == kDxgiR8G8B8A8UnormSrgb) {
            masks[0] = 0x000000FF, masks[1] = 0x0000FF00, masks[2] = 0x00FF0000, masks[3] = 0xFF000000;
        } else if (dxgi == kDxgiB8G8R8A8Unorm || dxgi == kDxgiB8G8R8A8UnormSrgb) {
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
        } else {
            return std::nullopt;
        }
        dataOffset = kDx10HeaderEnd;
    } else if ((formatFlags & (kDdpfRgb | kDdpfLuminance)) != 0) {
        bits = readU32(bytes + 88);
        masks[0] = readU32(bytes + 92);
        masks[1] = readU32(bytes + 96);
        masks[2] = readU32(bytes + 100);
        masks[3] = (formatFlags & kDdpfAlphaPixels) != 0 ? readU32(bytes + 104) : 0;
        if ((formatFlags & kDdpfLuminance) != 0) {
            masks[1] = masks[2] = masks[0];
        }
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const size_t pixelBytes = bits / 8;
    const uint64_t dataBytes = uint64_t(width) * height * pixelBytes;
    if (size - dataOffset < dataBytes) {
        return std::nullopt;
    }
    DecodedImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    const uint8_t* source = bytes + dataOffset;
    for (size_t i = 0; i < size_t(width) * height; i++, source += pixelBytes) {
        uint32_t pixel = 0;
        for (size_t b = 0; b < pixelBytes; b++) {
            pixel |= uint32_t(source[b]) << (8 * b);
        }
        uint8_t* out = &image.rgba[i * 4];
        out[0] = channel(pixel, masks[0], 0);
        out[1] = channel(pixel, masks[1], 0);
        out[2] = channel(pixel, masks[2], 0);
        out[3] = channel(pixel, masks[3], 255);
    }
    return image;
}

} // namespace

void copyRows(uint8_t* destination, uint64_t destinationPitch, const uint8_t* source, uint64_t sourcePitch,
              uint64_t rowBytes, uint32_t rows) {
    if (destinationPitch == sourcePitch && rowBytes == sourcePitch) {
        std::memcpy(destination, source, size_t(rowBytes * rows));
        return;
    }
    for (uint32_t y = 0; y < rows; y++) {
        std::memcpy(destination + y * destinationPitch, source + y * sourcePitch, size_t(rowBytes));
    }
}

std::optional<DecodedImage> decodeImageBytes(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) {
        return std::nullopt;
    }
    if (size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0) {
        return decodePng(bytes, size);
    }
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) {
        return decodeDds(bytes, size);
    }
    return std::nullopt;
}

} // namespace Prism
