#include "prism/render/pixel_conversions.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Prism {

float4 rgba5551ToFloat(uint16_t pixel) {
    auto channel = [](uint32_t x) { return float((x << 3) | (x >> 2)) / 255.0f; };
    return {channel((pixel >> 11) & 31), channel((pixel >> 6) & 31), channel((pixel >> 1) & 31),
            (pixel & 1) != 0 ? 1.0f : 0.0f};
}

uint32_t floatToRgba8(const float4& color) {
    auto channel = [](float v) {
        float scaled = std::clamp(v * 255.0f, 0.0f, 255.0f);
        float whole = float(uint32_t(scaled));
        return uint32_t(whole) + ((scaled - whole) * 1.9999999f >= 1.0f ? 1 : 0);
    };
    return (channel(color.x) << 24) | (channel(color.y) << 16) | (channel(color.z) << 8) | channel(color.w);
}

float4 rgba8ToFloat(uint32_t c) {
    return {float((c >> 24) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
            float(c & 0xFF) / 255.0f};
}

float depthToFloat(uint16_t depth) {
    uint32_t e = (depth >> 13) & 7;
    uint32_t m = (depth >> 2) & 0x7FF;
    uint32_t shift = e <= 6 ? 6 - e : 0;
    uint32_t value = (m << shift) - (0x40000u >> e) + 0x40000u;
    return float(value) / 262143.0f;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(size_t(length));
        std::vsnprintf(text.data(), size_t(length) + 1, format, copy);
    }
    va_end(copy);
    return text;
}

} // namespace Prism
