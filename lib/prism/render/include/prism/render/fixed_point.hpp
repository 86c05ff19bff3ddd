#pragma once
// Small values the interpreter and the renderer share: the RDP's fixed-point rectangle,
// render-target sizes at a resolution scale, the console's fixed-point matrices, and the
// clock helpers that pace presentation.
#include <cstdint>

#include "prism/render/math.hpp"

namespace Prism {

// A float as a whole number toward zero, saturated at the 32-bit range, NaN as 0: positions and
// texture coordinates of bad input are not undefined conversions.
inline int32_t saturatingInt32(float v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0f) {
        return INT32_MIN;
    }
    return int32_t(v);
}
// The same rounded up; no call of the C library's ceil on this hot path.
inline int32_t saturatingCeilInt32(float v) {
    int32_t i = saturatingInt32(v);
    return (float(i) < v && i != INT32_MAX) ? i + 1 : i;
}

// A rectangle in 10.2 fixed point (quarter pixels), as RDP rectangles and scissors carry it.
// The null rectangle is the identity of merge.
struct FixedPointRect {
    int32_t ulx = INT32_MAX, uly = INT32_MAX, lrx = INT32_MIN, lry = INT32_MIN;

    FixedPointRect() = default;
    FixedPointRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) : ulx(ulx), uly(uly), lrx(lrx), lry(lry) {}
    static FixedPointRect null() { return {}; }
    void reset() { *this = {}; }

    bool isNull() const { return lrx < ulx || lry < uly; }
    bool isEmpty() const { return uly >= lry || ulx >= lrx; }
    void merge(const FixedPointRect& other);
    // Null when either is null; otherwise the overlap, which may be empty without being null.
    FixedPointRect intersection(const FixedPointRect& other) const;
    bool contains(int32_t x, int32_t y) const;
    // Grows to cover screen positions in pixels (the box of their smallest and largest x and y):
    // quarter pixels truncated at the upper left, whole pixels rounded up at the lower right.
    void includePixelBox(float minX, float minY, float maxX, float maxY);
    bool containsRect(const FixedPointRect& other) const;

    // Whole-pixel edges: r = 0 rounds down, r = 1 rounds up.
    int32_t left(int32_t r) const { return (ulx + 3 * r) >> 2; }
    int32_t top(int32_t r) const { return (uly + 3 * r) >> 2; }
    int32_t right(int32_t r) const { return (lrx + 3 * r) >> 2; }
    int32_t bottom(int32_t r) const { return (lry + 3 * r) >> 2; }
    int32_t width(int32_t rl, int32_t rr) const { return right(rr) - left(rl); }
    int32_t height(int32_t rt, int32_t rb) const { return bottom(rb) - top(rt); }

    // Rounded outward to whole pixels, scaled, and rounded outward again.
    FixedPointRect scaled(float sx, float sy) const;

    bool operator==(const FixedPointRect&) const = default;
};
static_assert(sizeof(FixedPointRect) == 16);

// Render-target sizes. 16384 is the largest target dimension.
struct ScaledTargetSize {
    uint32_t width = 0, height = 0, misalignment = 0;
    bool operator==(const ScaledTargetSize&) const = default;
};
ScaledTargetSize scaledTargetSize(uint32_t width, uint32_t height, float2 scale);
// The scale with its horizontal part changed so that the target's width is even.
float2 evenScaleX(uint32_t width, float2 scale);

// The console's fixed-point matrix: 64 bytes as game memory holds them (32-bit words in host
// order); sixteen signed integer halves row by row, then sixteen unsigned fraction halves.
float4x4 matrixFromFixedPoint(const uint8_t* source);
void setMatrixInteger(float4x4& matrix, int row, int column, int16_t value);
void setMatrixFraction(float4x4& matrix, int row, int column, uint16_t value);

// Time points are nanoseconds of the steady clock.
struct Timer {
    static uint64_t current();
    static uint64_t deltaMicroseconds(uint64_t since);
    static uint64_t microsecondsBetween(uint64_t start, uint64_t end) { return (end - start) / 1000; }
};

// Sleeps in short steps while its learned estimate of a step's length fits in the time left,
// then spins to the deadline. The estimate is per thread.
void preciseSleepUntil(uint64_t deadline);

// Whether VESSIK_GPU_LOG is set; read once, the first time it is asked.
bool gpuLogEnabled();

} // namespace Prism
