#pragma once
// The CPU reference of the test triangle both back ends draw: the colour a pixel centre gets by
// barycentric interpolation. Positions are in the Vulkan convention (y = -1 is the top row).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace keel::test {

struct Vertex {
    float x, y;
    float r, g, b;
};

// Colour of a pixel centre inside the triangle by barycentric interpolation, or nothing when
// the centre lies outside or too close to an edge for the fill rule to be predictable.
inline bool referencePixel(const Vertex (&v)[3], uint32_t width, uint32_t height, uint32_t px, uint32_t py, bool* inside,
                    float rgb[3]) {
    auto toPixel = [&](const Vertex& vertex, float* x, float* y) {
        *x = (vertex.x + 1.0f) * 0.5f * float(width);
        *y = (vertex.y + 1.0f) * 0.5f * float(height);
    };
    float x[3], y[3];
    for (int i = 0; i < 3; i++) toPixel(v[i], &x[i], &y[i]);
    const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    float w[3];
    for (int i = 0; i < 3; i++) {
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        w[i] = ((x[b] - x[a]) * (cy - y[a]) - (y[b] - y[a]) * (cx - x[a])) / area;
        const float edgeLength = std::hypot(x[b] - x[a], y[b] - y[a]);
        if (std::fabs(w[i] * area) / edgeLength < 0.05f) {
            return false;  // within a twentieth of a pixel of an edge
        }
    }
    *inside = w[0] > 0 && w[1] > 0 && w[2] > 0;
    rgb[0] = w[0] * v[0].r + w[1] * v[1].r + w[2] * v[2].r;
    rgb[1] = w[0] * v[0].g + w[1] * v[1].g + w[2] * v[2].g;
    rgb[2] = w[0] * v[0].b + w[1] * v[1].b + w[2] * v[2].b;
    return true;
}

// Checks a read-back R8G8B8A8 image of the triangle on a black background against the reference:
// every predictable pixel within 2 of it, and most of the image predictable.
inline void expectTriangleImage(const std::vector<uint8_t>& pixels, const Vertex (&vertices)[3], uint32_t width,
                                uint32_t height) {
    uint32_t checked = 0, covered = 0;
    for (uint32_t py = 0; py < height; py++) {
        for (uint32_t px = 0; px < width; px++) {
            bool inside = false;
            float rgb[3];
            if (!referencePixel(vertices, width, height, px, py, &inside, rgb)) continue;
            const uint8_t* pixel = &pixels[(py * width + px) * 4];
            for (int c = 0; c < 3; c++) {
                const int expected = inside ? int(std::lround(rgb[c] * 255.0f)) : 0;
                ASSERT_NEAR(int(pixel[c]), expected, 2) << "pixel " << px << "," << py << " channel " << c;
            }
            ASSERT_EQ(pixel[3], 255);
            checked++;
            covered += inside;
        }
    }
    EXPECT_GT(checked, width * height * 3 / 4);
    EXPECT_GT(covered, 100u);
}

} // namespace keel::test
