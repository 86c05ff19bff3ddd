// The built-in edge-aware scaler. Words are handled as R, G, B, A bytes throughout, so no channel
// swap is needed around it.
//
// Per source pixel the 3 x 3 neighbourhood (edges repeated) is reduced to eight "differs from
// the centre" flags. Each quadrant of the output block is decided by one rule, written for the
// top-left quadrant and mirrored for the others: its two side neighbours must agree with each
// other and both differ from the centre, and the neighbour between them must differ too (else
// the centre's colour runs through the corner: a crossing, as in a checkerboard). The two far
// corners next to the sides then tell the shape: both like the centre, the edge runs on
// diagonally (a staircase, blended strongly); one, a shallow step (blended mildly); none, a
// square corner or a line's end, which is kept sharp. A centre that is a one-pixel-thin feature
// (both opposite sides differ too) is blended one step less so thin lines are not worn away.
#include "vessik/upscale/hqx.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vessik::upscale {
namespace {

// The customary thresholds of this family (of 255); alpha uses the luma one.
constexpr int kYThreshold = 48, kUThreshold = 7, kVThreshold = 6, kAlphaThreshold = 48;

struct Yuva {
    int16_t y, u, v, a;
};

Yuva to_yuva(const uint8_t* p) {
    int r = p[0], g = p[1], b = p[2];
    return {int16_t((77 * r + 150 * g + 29 * b) >> 8), int16_t(((-43 * r - 85 * g + 128 * b) >> 8) + 128),
            int16_t(((128 * r - 107 * g - 21 * b) >> 8) + 128), int16_t(p[3])};
}

bool differs(const Yuva& a, const Yuva& b) {
    if (a.a == 0 && b.a == 0) {
        return false; // the colour of a transparent pixel means nothing
    }
    return std::abs(a.a - b.a) > kAlphaThreshold || std::abs(a.y - b.y) > kYThreshold ||
           std::abs(a.u - b.u) > kUThreshold || std::abs(a.v - b.v) > kVThreshold;
}

// Neighbourhood positions, row-major; 4 is the centre.
constexpr int at(int row, int col) { return row * 3 + col; }

// Blend level of the top-left quadrant seen through a mirror: 0 keep, 1 mild, 2 strong.
int quadrant_level(const std::array<Yuva, 9>& k, unsigned flags, bool fx, bool fy) {
    auto pos = [&](int row, int col) { return at(fy ? 2 - row : row, fx ? 2 - col : col); };
    auto diff = [&](int p) { return (flags >> p & 1) != 0; };
    const int side1 = pos(1, 0), side2 = pos(0, 1), between = pos(0, 0);
    if (!diff(side1) || !diff(side2) || !diff(between) || differs(k[side1], k[side2])) {
        return 0;
    }
    int runs_on = int(!diff(pos(2, 0))) + int(!diff(pos(0, 2)));
    bool thin = diff(pos(1, 2)) && diff(pos(2, 1));
    return std::max(0, runs_on - int(thin));
}

// Blend amounts in eighths toward the side neighbours, by level, for the sub-pixels of a
// quadrant counted from its outer corner.
constexpr int kBlend2x[3] = {0, 2, 4};
constexpr int kBlend4x[3][3] = {{0, 0, 0}, {4, 2, 0}, {6, 4, 1}}; // corner, side, inner

void blend(uint8_t* out, const uint8_t* c, const uint8_t* s1, const uint8_t* s2, int eighths) {
    if (eighths == 0) {
        std::copy_n(c, 4, out);
        return;
    }
    // Weights in sixteenths: the centre keeps 16 - 2t, each side neighbour gets t.
    const int wc = (16 - 2 * eighths) * c[3], w1 = eighths * s1[3], w2 = eighths * s2[3];
    const int sum = wc + w1 + w2;
    for (int ch = 0; ch < 3; ch++) {
        out[ch] = sum == 0 ? c[ch] : uint8_t((wc * c[ch] + w1 * s1[ch] + w2 * s2[ch] + sum / 2) / sum);
    }
    out[3] = uint8_t(((16 - 2 * eighths) * c[3] + eighths * (s1[3] + s2[3]) + 8) / 16);
}

} // namespace

Image hqx_scale(const Image& src, uint32_t factor) {
    const uint32_t f = factor == 4 ? 4 : 2;
    const uint32_t w = src.width, h = src.height;
    if (w == 0 || h == 0 || src.rgba.size() < size_t(w) * h * 4) {
        return Image{};
    }
    Image out{w * f, h * f, std::vector<uint8_t>(size_t(w) * h * f * f * 4)};
    std::vector<Yuva> keys(size_t(w) * h);
    for (size_t i = 0; i < keys.size(); i++) {
        keys[i] = to_yuva(&src.rgba[i * 4]);
    }
    const size_t out_pitch = size_t(w) * f * 4;
    for (uint32_t y = 0; y < h; y++) {
        const uint32_t rows[3] = {y == 0 ? 0 : y - 1, y, std::min(y + 1, h - 1)};
        for (uint32_t x = 0; x < w; x++) {
            const uint32_t cols[3] = {x == 0 ? 0 : x - 1, x, std::min(x + 1, w - 1)};
            std::array<const uint8_t*, 9> px;
            std::array<Yuva, 9> k;
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    size_t i = size_t(rows[r]) * w + cols[c];
                    px[at(r, c)] = &src.rgba[i * 4];
                    k[at(r, c)] = keys[i];
                }
            }
            unsigned flags = 0;
            for (int p = 0; p < 9; p++) {
                flags |= unsigned(p != 4 && differs(k[p], k[4])) << p;
            }
            uint8_t* block = &out.rgba[size_t(y) * f * out_pitch + size_t(x) * f * 4];
            for (int q = 0; q < 4; q++) {
                const bool fx = q & 1, fy = q & 2;
                const int level = flags == 0 ? 0 : quadrant_level(k, flags, fx, fy);
                const uint8_t* s1 = px[at(1, fx ? 2 : 0)];
                const uint8_t* s2 = px[at(fy ? 2 : 0, 1)];
                const uint32_t half = f / 2;
                for (uint32_t b = 0; b < half; b++) {
                    for (uint32_t a = 0; a < half; a++) {
                        const uint32_t col = fx ? f - 1 - a : a, row = fy ? f - 1 - b : b;
                        const int eighths = f == 2 ? kBlend2x[level] : kBlend4x[level][a + b];
                        blend(block + row * out_pitch + col * 4, px[4], s1, s2, eighths);
                    }
                }
            }
        }
    }
    return out;
}

} // namespace vessik::upscale
