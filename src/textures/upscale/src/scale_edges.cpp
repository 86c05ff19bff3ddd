#include "vessik/upscale/scale_edges.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vessik/upscale/codecs.hpp"

namespace vessik::upscale {

int32_t map_edge(int64_t k, uint32_t n, uint32_t mode) {
    const int64_t size = n;
    if (mode == kEdgeClamp) {
        return int32_t(std::clamp<int64_t>(k, 0, size - 1));
    }
    if (mode == kEdgeMirror) {
        const int64_t t = ((k % (2 * size)) + 2 * size) % (2 * size);
        return int32_t(t < size ? t : 2 * size - 1 - t);
    }
    return int32_t(((k % size) + size) % size);
}

Image pad_image(const Image& src, uint32_t margin, uint32_t hmode, uint32_t vmode) {
    Image out;
    if (src.width == 0 || src.height == 0) {
        return out;
    }
    out.width = src.width + 2 * margin;
    out.height = src.height + 2 * margin;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (uint32_t y = 0; y < out.height; y++) {
        const int32_t sy = map_edge(int64_t(y) - margin, src.height, vmode);
        for (uint32_t x = 0; x < out.width; x++) {
            const int32_t sx = map_edge(int64_t(x) - margin, src.width, hmode);
            std::memcpy(&out.rgba[(size_t(y) * out.width + x) * 4], &src.rgba[(size_t(sy) * src.width + sx) * 4], 4);
        }
    }
    return out;
}

namespace {

Image cut(const Image& src, uint64_t left, uint64_t top, uint64_t width, uint64_t height) {
    Image out;
    if (width == 0 || height == 0 || left + width > src.width || top + height > src.height) {
        return out;
    }
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    out.rgba.resize(size_t(width * height * 4));
    for (uint64_t y = 0; y < height; y++) {
        std::memcpy(&out.rgba[size_t(y * width * 4)], &src.rgba[size_t(((top + y) * src.width + left) * 4)],
                    size_t(width * 4));
    }
    return out;
}

} // namespace

Image crop_margin(const Image& scaled, const Image& source_size, uint32_t margin) {
    const uint64_t w = source_size.width, h = source_size.height;
    if (w == 0 || h == 0) {
        return {};
    }
    if (margin > 0) {
        const uint64_t P = w + 2ull * margin, Q = h + 2ull * margin;
        if (scaled.width % P == 0 && scaled.height % Q == 0 && scaled.width >= P &&
            scaled.width / P == scaled.height / Q) {
            const uint64_t k = scaled.width / P;
            return cut(scaled, margin * k, margin * k, w * k, h * k);
        }
    }
    if (scaled.width % w == 0 && scaled.height % h == 0 && scaled.width >= w && scaled.width / w == scaled.height / h) {
        return scaled;
    }
    return {};
}

void restore_alpha(Image& scaled, const Image& source) {
    bool opaque = true, binary = true;
    for (size_t i = 3; i < source.rgba.size(); i += 4) {
        opaque = opaque && source.rgba[i] == 255;
        binary = binary && (source.rgba[i] == 0 || source.rgba[i] == 255);
    }
    if (opaque) {
        for (size_t i = 3; i < scaled.rgba.size(); i += 4) {
            scaled.rgba[i] = 255;
        }
        return;
    }
    bool dropped = true;
    for (size_t i = 3; i < scaled.rgba.size() && dropped; i += 4) {
        dropped = scaled.rgba[i] == 255;
    }
    if (dropped && !scaled.rgba.empty()) {
        const Image alpha = resize_bilinear(source, scaled.width, scaled.height);
        for (size_t i = 3; i < scaled.rgba.size(); i += 4) {
            scaled.rgba[i] = alpha.rgba[i];
        }
    }
    if (binary) {
        for (size_t i = 3; i < scaled.rgba.size(); i += 4) {
            scaled.rgba[i] = scaled.rgba[i] >= 128 ? 255 : 0;
        }
    }
}

bool matches_source(const Image& scaled, const Image& source) {
    if (scaled.width == 0 || scaled.height == 0 || source.width == 0 || source.height == 0 ||
        scaled.width % source.width != 0 || scaled.height % source.height != 0) {
        return false;
    }
    Image v = scaled;
    while (v.width > source.width || v.height > source.height) {
        v = halve_image(v);
    }
    if (v.width != source.width || v.height != source.height) {
        v = resize_bilinear(v, source.width, source.height);
    }
    uint64_t sum = 0, count = 0;
    for (size_t i = 0; i < source.rgba.size(); i += 4) {
        if (source.rgba[i + 3] < 128) {
            continue;
        }
        for (int c = 0; c < 3; c++) {
            sum += uint64_t(std::abs(int(source.rgba[i + c]) - int(v.rgba[i + c])));
        }
        count += 3;
    }
    return count == 0 || sum <= 24 * count;
}

} // namespace vessik::upscale
