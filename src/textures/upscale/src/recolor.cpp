#include "vessik/upscale/recolor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "vessik/upscale/scale_edges.hpp"

namespace vessik::upscale {

namespace {

struct Vec4 {
    float v[4];
};

float luma(float r, float g, float b) { return 0.114f * b + (0.299f * r + 0.587f * g); }

uint8_t to_byte(float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// Where an upscaled pixel lies over the source, and the 3 x 3 block around its nearest texel.
struct Neighbourhood {
    float sx, sy;
    int32_t x, y;
    size_t at[9]; // byte offsets of the mapped texels in a picture of the source's size

    Neighbourhood(uint32_t px, uint32_t py, const Image& upscaled, const Image& source, uint32_t hmode,
                  uint32_t vmode) {
        const float scaleX = float(upscaled.width) / float(source.width);
        const float scaleY = float(upscaled.height) / float(source.height);
        sx = (float(px) + 0.5f) / scaleX - 0.5f;
        sy = (float(py) + 0.5f) / scaleY - 0.5f;
        x = int32_t(std::round(sx));
        y = int32_t(std::round(sy));
        for (int n = 0; n < 9; n++) {
            const int32_t r = map_edge(int64_t(y) + n / 3 - 1, source.height, vmode);
            const int32_t c = map_edge(int64_t(x) + n % 3 - 1, source.width, hmode);
            at[n] = (size_t(r) * source.width + size_t(c)) * 4;
        }
    }
};

Vec4 texel(const Image& image, size_t at) {
    return {{float(image.rgba[at]), float(image.rgba[at + 1]), float(image.rgba[at + 2]), float(image.rgba[at + 3])}};
}

void build_rows(RecolorPlan& plan, const Image& upscaled, const Image& source, uint32_t hmode, uint32_t vmode,
                uint32_t first, uint32_t end) {
    for (uint32_t py = first; py < end; py++) {
        for (uint32_t px = 0; px < upscaled.width; px++) {
            const Neighbourhood hood(px, py, upscaled, source, hmode, vmode);
            const Vec4 p = texel(upscaled, (size_t(py) * upscaled.width + px) * 4);
            float distance[9];
            Vec4 colour[9];
            for (int n = 0; n < 9; n++) {
                const float dr = float(hood.y + n / 3 - 1) - hood.sy, dc = float(hood.x + n % 3 - 1) - hood.sx;
                distance[n] = dr * dr + dc * dc;
                colour[n] = texel(source, hood.at[n]);
            }
            RecolorEntry best{int16_t(hood.x), int16_t(hood.y), 0, 0, 0};
            float bestCost = 1e30f;
            for (int k = 0; k < 9; k++) {
                for (int l = k; l < 9; l++) {
                    float d[4], x2 = 0, dot = 0;
                    for (int c = 0; c < 4; c++) {
                        d[c] = colour[l].v[c] - colour[k].v[c];
                        x2 += d[c] * d[c];
                        dot += (p.v[c] - colour[k].v[c]) * d[c];
                    }
                    const float t = x2 == 0 ? 0.0f : std::clamp(dot / x2, 0.0f, 1.0f);
                    float miss = 0;
                    for (int c = 0; c < 4; c++) {
                        const float e = p.v[c] - (colour[k].v[c] + t * d[c]);
                        miss += e * e;
                    }
                    const float cost = (distance[l] * t + (1 - t) * distance[k]) * 60 + miss;
                    if (cost < bestCost) {
                        bestCost = cost;
                        best.k = uint8_t(k), best.l = uint8_t(l), best.t = t;
                    }
                }
            }
            plan.entries[size_t(py) * upscaled.width + px] = best;
        }
    }
}

} // namespace

RecolorPlan build_recolor_plan(const Image& upscaled, const Image& source, uint32_t hmode, uint32_t vmode,
                               uint32_t threads) {
    RecolorPlan plan;
    plan.width = upscaled.width;
    plan.height = upscaled.height;
    plan.entries.resize(size_t(upscaled.width) * upscaled.height);
    if (plan.entries.empty() || source.width == 0 || source.height == 0) {
        return plan;
    }
    const uint32_t H = upscaled.height;
    const uint32_t bands = H < 32 ? 1 : std::min(H / 16, std::max(threads, 1u));
    auto band = [&](uint32_t b) {
        build_rows(plan, upscaled, source, hmode, vmode, uint32_t(uint64_t(H) * b / bands),
                   uint32_t(uint64_t(H) * (b + 1) / bands));
    };
    std::vector<std::thread> workers;
    for (uint32_t b = 1; b < bands; b++) {
        workers.emplace_back(band, b);
    }
    band(0);
    for (std::thread& worker : workers) {
        worker.join();
    }
    return plan;
}

Image apply_recolor_plan(const RecolorPlan& plan, const Image& upscaled, const Image& old_source,
                         const Image& new_source, uint32_t hmode, uint32_t vmode, bool use_luma) {
    Image out = upscaled;
    if (plan.width != upscaled.width || plan.height != upscaled.height || upscaled.width == 0 ||
        upscaled.height == 0 || old_source.width == 0 || old_source.height == 0 ||
        new_source.rgba.size() != old_source.rgba.size()) {
        return out;
    }
    for (uint32_t py = 0; py < upscaled.height; py++) {
        for (uint32_t px = 0; px < upscaled.width; px++) {
            const size_t index = size_t(py) * upscaled.width + px;
            const RecolorEntry& e = plan.entries[index];
            size_t at[9];
            bool changed = false;
            for (int n = 0; n < 9; n++) {
                const int32_t r = map_edge(int64_t(e.y) + n / 3 - 1, old_source.height, vmode);
                const int32_t c = map_edge(int64_t(e.x) + n % 3 - 1, old_source.width, hmode);
                at[n] = (size_t(r) * old_source.width + size_t(c)) * 4;
                changed = changed || std::memcmp(&old_source.rgba[at[n]], &new_source.rgba[at[n]], 4) != 0;
            }
            if (!changed) {
                continue;
            }
            const Vec4 ok = texel(old_source, at[e.k]), ol = texel(old_source, at[e.l]);
            const Vec4 nk = texel(new_source, at[e.k]), nl = texel(new_source, at[e.l]);
            const Vec4 u = texel(upscaled, index * 4);
            float oldBlend[4], newBlend[4];
            for (int c = 0; c < 4; c++) {
                oldBlend[c] = ok.v[c] + e.t * (ol.v[c] - ok.v[c]);
                newBlend[c] = nk.v[c] + e.t * (nl.v[c] - nk.v[c]);
            }
            const float oldY = luma(oldBlend[0], oldBlend[1], oldBlend[2]);
            const float gain = std::clamp((luma(newBlend[0], newBlend[1], newBlend[2]) + 16) / (oldY + 16), 0.0f, 4.0f);
            uint8_t* o = &out.rgba[index * 4];
            for (int c = 0; c < 3; c++) {
                const float detail = use_luma ? luma(u.v[0], u.v[1], u.v[2]) - oldY : u.v[c] - oldBlend[c];
                o[c] = to_byte(detail * gain + newBlend[c]);
            }
            o[3] = to_byte((u.v[3] - oldBlend[3]) + newBlend[3]);
        }
    }
    return out;
}

Image recolor(const Image& upscaled, const Image& old_source, const Image& new_source, uint32_t hmode, uint32_t vmode,
              bool use_luma) {
    return apply_recolor_plan(build_recolor_plan(upscaled, old_source, hmode, vmode, 1), upscaled, old_source,
                              new_source, hmode, vmode, use_luma);
}

void clamp_chroma(Image& upscaled, const Image& source, uint32_t hmode, uint32_t vmode) {
    if (upscaled.height == 0 || upscaled.width == 0 || source.width == 0 || source.height == 0) {
        return;
    }
    for (uint32_t py = 0; py < upscaled.height; py++) {
        for (uint32_t px = 0; px < upscaled.width; px++) {
            const Neighbourhood hood(px, py, upscaled, source, hmode, vmode);
            float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
            for (size_t at : hood.at) {
                const Vec4 s = texel(source, at);
                const float y = luma(s.v[0], s.v[1], s.v[2]);
                for (int c = 0; c < 3; c++) {
                    low[c] = std::min(low[c], s.v[c] - y);
                    high[c] = std::max(high[c], s.v[c] - y);
                }
            }
            uint8_t* p = &upscaled.rgba[(size_t(py) * upscaled.width + px) * 4];
            const float y = luma(p[0], p[1], p[2]);
            for (int c = 0; c < 3; c++) {
                p[c] = to_byte(y + std::clamp(float(p[c]) - y, low[c] - 3, high[c] + 3));
            }
        }
    }
}

} // namespace vessik::upscale
