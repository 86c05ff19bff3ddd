#include "vessik/upscale/image.hpp"

#include <algorithm>
#include <cstring>

namespace vessik::upscale {

namespace {

Image blank(uint32_t width, uint32_t height) {
    Image image;
    if (width != 0 && height != 0) {
        image.width = width;
        image.height = height;
        image.rgba.assign(size_t(width) * height * 4, 0);
    }
    return image;
}

} // namespace

bool has_detail(const Image& image) {
    if (image.width < 4 || image.height < 4 || uint64_t(image.width) * image.height < 64) {
        return false;
    }
    const uint8_t* p = image.rgba.data();
    for (size_t i = 4; i + 4 <= image.rgba.size(); i += 4) {
        if (std::memcmp(p, p + i, 4) != 0) {
            return true;
        }
    }
    return false;
}

Image resize_area(const Image& src, uint32_t width, uint32_t height) {
    Image out = blank(width, height);
    if (out.rgba.empty() || src.rgba.empty()) {
        return out;
    }
    const uint64_t W = src.width, H = src.height;
    for (uint32_t y = 0; y < height; y++) {
        const uint64_t y0 = H * y / height;
        const uint64_t y1 = std::max(H * (y + uint64_t(1)) / height, y0 + 1);
        for (uint32_t x = 0; x < width; x++) {
            const uint64_t x0 = W * x / width;
            const uint64_t x1 = std::max(W * (x + uint64_t(1)) / width, x0 + 1);
            uint64_t sum[4] = {};
            for (uint64_t sy = y0; sy < y1; sy++) {
                const uint8_t* p = &src.rgba[(sy * W + x0) * 4];
                for (uint64_t sx = x0; sx < x1; sx++, p += 4) {
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += p[3];
                }
            }
            const uint64_t count = (y1 - y0) * (x1 - x0);
            uint8_t* o = &out.rgba[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 4; c++) {
                o[c] = uint8_t(sum[c] / count);
            }
        }
    }
    return out;
}

Image resize_bilinear(const Image& src, uint32_t width, uint32_t height) {
    Image out = blank(width, height);
    if (out.rgba.empty() || src.rgba.empty()) {
        return out;
    }
    const uint32_t W = src.width, H = src.height;
    auto axis = [](uint32_t n, uint32_t size, uint32_t i, uint32_t& i0, uint32_t& i1, float& f) {
        float s = float(n) * (float(i) + 0.5f) / float(size) - 0.5f;
        s = std::clamp(s, 0.0f, float(n - 1));
        i0 = uint32_t(s);
        i1 = std::min(i0 + 1, n - 1);
        f = s - float(i0);
    };
    auto pixel = [&](uint32_t y, uint32_t x) { return &src.rgba[(size_t(y) * W + x) * 4]; };
    for (uint32_t y = 0; y < height; y++) {
        uint32_t y0, y1;
        float fy;
        axis(H, height, y, y0, y1, fy);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t x0, x1;
            float fx;
            axis(W, width, x, x0, x1, fx);
            const uint8_t *a = pixel(y0, x0), *b = pixel(y0, x1), *c = pixel(y1, x0), *d = pixel(y1, x1);
            uint8_t* o = &out.rgba[(size_t(y) * width + x) * 4];
            for (int k = 0; k < 4; k++) {
                float top = float(a[k]) + (float(b[k]) - float(a[k])) * fx;
                float bottom = float(c[k]) + (float(d[k]) - float(c[k])) * fx;
                float v = top + (bottom - top) * fy + 0.5f;
                o[k] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return out;
}

} // namespace vessik::upscale
