#include "vessik/upscale/codecs.hpp"

#include <algorithm>
#include <cstring>

namespace vessik::upscale {

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8), out[at + 2] = uint8_t(v >> 16), out[at + 3] = uint8_t(v >> 24);
}

constexpr uint32_t fourcc(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

constexpr uint32_t kDxgiRgba8 = 28;

// The legacy four-character (or numeric D3DFORMAT) codes and their DXGI formats.
struct CodeFormat {
    uint32_t code, format;
};
constexpr CodeFormat kCodes[] = {
    {fourcc("DXT1"), 71}, {fourcc("DXT2"), 74}, {fourcc("DXT3"), 74}, {fourcc("DXT4"), 77},
    {fourcc("DXT5"), 77}, {fourcc("ATI1"), 80}, {fourcc("BC4U"), 80}, {fourcc("BC4S"), 81},
    {fourcc("ATI2"), 83}, {fourcc("BC5U"), 83}, {fourcc("BC5S"), 84}, {fourcc("RGBG"), 68},
    {fourcc("GRGB"), 69}, {fourcc("YUY2"), 107}, {23, 85}, {25, 86}, {26, 115}, {28, 61}, {31, 24},
    {36, 11}, {110, 13}, {111, 54}, {112, 34}, {113, 10}, {114, 41}, {115, 16}, {116, 2},
};

// Legacy pixel formats by flags, bit count and masks, tried in this order.
struct MaskFormat {
    uint32_t flags, bits, r, g, b, a;
    bool alphaLooked;
    uint32_t format;
};
constexpr MaskFormat kMasks[] = {
    {0x40, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, true, 86},
    {0x40, 16, 0xF800, 0x07E0, 0x001F, 0, true, 85},
    {0x40, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, true, 115},
    {0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, false, 88},
    {0x40, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true, 28},
    {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true, 87},
    {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, true, 88},
    {0x40, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, true, 24},
    {0x40, 32, 0xFFFF, 0xFFFF0000, 0, 0, true, 35},
    {0x40, 32, 0xFFFFFFFF, 0, 0, 0, true, 41},
    {0x20000, 8, 0xFF, 0, 0, 0, true, 61},
    {0x20000, 8, 0xFF, 0, 0, 0xFF00, true, 49},
    {0x20000, 16, 0xFFFF, 0, 0, 0, true, 56},
    {0x20000, 16, 0xFF, 0, 0, 0xFF00, true, 49},
    {0x80000, 16, 0xFF, 0xFF00, 0, 0, true, 51},
    {0x80000, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true, 31},
    {0x80000, 32, 0xFFFF, 0xFFFF0000, 0, 0, true, 37},
};

uint32_t legacy_format(const uint8_t* h) {
    const uint32_t flags = le32(h + 80);
    if ((flags & 0x4) != 0) {
        const uint32_t code = le32(h + 84);
        for (const CodeFormat& c : kCodes) {
            if (c.code == code) {
                return c.format;
            }
        }
        return 0;
    }
    const uint32_t bits = le32(h + 88), r = le32(h + 92), g = le32(h + 96), b = le32(h + 100), a = le32(h + 104);
    for (const MaskFormat& m : kMasks) {
        if ((flags & m.flags) != 0 && bits == m.bits && r == m.r && g == m.g && b == m.b &&
            (!m.alphaLooked || a == m.a)) {
            return m.format;
        }
    }
    if ((flags & 0x2) != 0 && bits == 8) {
        return 65; // alpha only
    }
    return 0;
}

} // namespace

uint32_t dxgi_bits_per_pixel(uint32_t f) {
    if (f >= 133 && f <= 187) return 128;
    if (f >= 1 && f <= 4) return 128;
    if (f <= 8 && f >= 5) return 96;
    if (f >= 9 && f <= 22) return 64;
    if (f >= 23 && f <= 47) return 32;
    if (f >= 48 && f <= 59) return 16;
    if (f >= 60 && f <= 65) return 8;
    if (f == 66) return 1;
    if (f >= 67 && f <= 69) return 32;
    if (f >= 70 && f <= 72) return 64;
    if (f >= 73 && f <= 78) return 128;
    if (f >= 79 && f <= 81) return 64;
    if (f == 82) return 32;
    if (f >= 83 && f <= 84) return 128;
    if (f >= 85 && f <= 86) return 16;
    if (f >= 87 && f <= 94) return 32;
    if (f >= 95 && f <= 96) return 128;
    if (f == 97) return 32;
    if (f >= 98 && f <= 99) return 128;
    if (f >= 100 && f <= 101) return 32;
    if (f == 102) return 64;
    if (f == 103 || f == 106 || f == 110) return 12;
    if (f >= 104 && f <= 105) return 24;
    if (f == 107) return 32;
    if (f >= 108 && f <= 109) return 64;
    if (f >= 111 && f <= 113) return 8;
    if (f >= 114 && f <= 115) return 16;
    return 32;
}

void dxgi_block_extent(uint32_t f, uint32_t& width, uint32_t& height) {
    width = height = 1;
    if ((f >= 70 && f <= 81) || f == 83 || f == 84 || f == 95 || f == 96 || f == 98 || f == 99 ||
        (f >= 133 && f <= 135)) {
        width = height = 4;
    } else if (f >= 137 && f <= 139) {
        width = 5, height = 4;
    } else if (f >= 141 && f <= 143) {
        width = height = 5;
    } else if (f >= 145 && f <= 187) {
        // The larger ASTC families, three numbers each, growing from 6 x 5 to 12 x 12.
        static constexpr uint8_t kExtents[][2] = {{6, 5}, {6, 6}, {8, 5}, {8, 6}, {8, 8}, {10, 5},
                                                  {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
        const uint32_t family = (f - 145) / 4;
        if (family < std::size(kExtents)) {
            width = kExtents[family][0], height = kExtents[family][1];
        }
    }
}

bool dxgi_is_srgb(uint32_t f) {
    if (f == 29 || f == 72 || f == 75 || f == 78 || f == 91 || f == 93 || f == 99) {
        return true;
    }
    return f >= 135 && f <= 187 && (f - 135) % 4 == 0;
}

bool parse_dds_header(std::span<const uint8_t> bytes, DdsInfo& info) {
    // Every field read below lies within the DX10 form's 148 bytes.
    if (bytes.size() < kDdsHeaderBytes || std::memcmp(bytes.data(), "DDS ", 4) != 0) {
        return false;
    }
    const uint8_t* h = bytes.data();
    info = {};
    info.width = std::max(le32(h + 16), 1u);
    info.height = std::max(le32(h + 12), 1u);
    info.depth = std::max(le32(h + 24), 1u);
    info.mip_count = std::max(le32(h + 28), 1u);
    info.dimension = 1;
    if ((le32(h + 80) & 0x4) != 0 && le32(h + 84) == fourcc("DX10")) {
        info.format = le32(h + 128);
        info.array_size = le32(h + 140);
        info.data_offset = 148;
        switch (le32(h + 132)) {
        case 4:
            info.dimension = 2;
            info.array_size = 1;
            break;
        case 3:
            info.depth = 1;
            if ((le32(h + 136) & 0x4) != 0) {
                info.dimension = 3;
            }
            break;
        case 2:
            info.dimension = 0;
            info.depth = 1;
            break;
        default:
            break;
        }
    } else {
        info.data_offset = 128;
        info.format = legacy_format(h);
        const uint32_t caps2 = le32(h + 112);
        if ((le32(h + 8) & 0x800000) != 0 || (caps2 & 0x200000) != 0) {
            info.dimension = 2;
        } else if ((caps2 & 0x200) != 0) {
            if ((caps2 & 0xFE00) != 0xFE00) {
                return false; // a cube map needs all six faces
            }
            info.dimension = 3;
            info.array_size = 1;
            info.depth = 1;
        }
    }
    info.compressed = (info.format >= 71 && info.format <= 84) || (info.format >= 94 && info.format <= 99) ||
                      (info.format >= 133 && info.format <= 187);
    info.srgb = dxgi_is_srgb(info.format);
    info.bits_per_pixel = dxgi_bits_per_pixel(info.format);
    dxgi_block_extent(info.format, info.block_width, info.block_height);
    // 64-bit arithmetic, kept in 32 bits only when it fits: the sizes come from the file.
    const uint64_t blocksWide = (uint64_t(info.width) + info.block_width - 1) / info.block_width;
    const uint64_t rowPitch = (blocksWide * info.bits_per_pixel + 7) / 8;
    const uint64_t slicePitch = rowPitch * info.height / info.block_height;
    info.row_pitch = uint32_t(std::min<uint64_t>(rowPitch, UINT32_MAX));
    info.slice_pitch = uint32_t(std::min<uint64_t>(slicePitch, UINT32_MAX));
    return true;
}

bool decode_dds(std::span<const uint8_t> bytes, Image& out) {
    DdsInfo info;
    if (!parse_dds_header(bytes, info) || info.format != kDxgiRgba8 || info.width > kMaxDecodedSide ||
        info.height > kMaxDecodedSide) {
        return false;
    }
    const uint64_t size = uint64_t(info.width) * info.height * 4;
    if (bytes.size() < info.data_offset || bytes.size() - info.data_offset < size) {
        return false;
    }
    out.width = info.width;
    out.height = info.height;
    out.rgba.assign(bytes.begin() + info.data_offset, bytes.begin() + info.data_offset + size_t(size));
    return true;
}

Image halve_image(const Image& src) {
    Image out;
    if (src.width == 0 || src.height == 0) {
        return out;
    }
    out.width = std::max(src.width / 2, 1u);
    out.height = std::max(src.height / 2, 1u);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    const uint32_t stepX = src.width >= 2 ? 2 : 1, stepY = src.height >= 2 ? 2 : 1;
    for (uint32_t y = 0; y < out.height; y++) {
        for (uint32_t x = 0; x < out.width; x++) {
            float colour[3] = {}, weighted[3] = {}, alpha = 0;
            for (uint32_t dy = 0; dy < stepY; dy++) {
                for (uint32_t dx = 0; dx < stepX; dx++) {
                    const uint8_t* p = &src.rgba[((size_t(y) * stepY + dy) * src.width + x * stepX + dx) * 4];
                    const float a = float(p[3]) / 255.0f;
                    for (int c = 0; c < 3; c++) {
                        colour[c] += float(p[c]);
                        weighted[c] += float(p[c]) * a;
                    }
                    alpha += a;
                }
            }
            const float n = float(stepX * stepY);
            uint8_t* o = &out.rgba[(size_t(y) * out.width + x) * 4];
            auto store = [](float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            for (int c = 0; c < 3; c++) {
                o[c] = store(alpha > 0 ? weighted[c] / alpha : colour[c] / n);
            }
            o[3] = store(alpha / n * 255.0f);
        }
    }
    return out;
}

std::vector<uint8_t> encode_dds(const Image& image) {
    std::vector<Image> levels = {image};
    while (levels.back().width >= 2 || levels.back().height >= 2) {
        levels.push_back(halve_image(levels.back()));
    }
    size_t total = kDdsHeaderBytes;
    for (const Image& level : levels) {
        total += level.rgba.size();
    }
    std::vector<uint8_t> out(kDdsHeaderBytes, 0);
    out.reserve(total);
    const bool mips = levels.size() > 1;
    std::memcpy(out.data(), "DDS ", 4);
    put32(out, 4, 124);
    put32(out, 8, mips ? 0x2100F : 0x100F);
    put32(out, 12, image.height);
    put32(out, 16, image.width);
    put32(out, 20, image.width * 4);
    put32(out, 24, 1);
    put32(out, 28, uint32_t(levels.size()));
    put32(out, 76, 32);
    put32(out, 80, 4);
    std::memcpy(out.data() + 84, "DX10", 4);
    put32(out, 108, mips ? 0x401008 : 0x1000);
    put32(out, 128, kDxgiRgba8);
    put32(out, 132, 3);
    put32(out, 140, 1);
    for (const Image& level : levels) {
        out.insert(out.end(), level.rgba.begin(), level.rgba.end());
    }
    return out;
}

} // namespace vessik::upscale
