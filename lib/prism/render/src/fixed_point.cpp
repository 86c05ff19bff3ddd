#include "prism/render/fixed_point.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace Prism {

void FixedPointRect::merge(const FixedPointRect& other) {
    ulx = std::min(ulx, other.ulx);
    uly = std::min(uly, other.uly);
    lrx = std::max(lrx, other.lrx);
    lry = std::max(lry, other.lry);
}

FixedPointRect FixedPointRect::intersection(const FixedPointRect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    return {std::max(ulx, other.ulx), std::max(uly, other.uly), std::min(lrx, other.lrx), std::min(lry, other.lry)};
}

void FixedPointRect::includePixelBox(float minX, float minY, float maxX, float maxY) {
    auto quarters = [](int32_t pixels) { return int32_t(std::clamp<int64_t>(int64_t(pixels) * 4, INT32_MIN, INT32_MAX)); };
    ulx = std::min(ulx, saturatingInt32(minX * 4.0f));
    uly = std::min(uly, saturatingInt32(minY * 4.0f));
    lrx = std::max(lrx, quarters(saturatingCeilInt32(maxX)));
    lry = std::max(lry, quarters(saturatingCeilInt32(maxY)));
}

bool FixedPointRect::contains(int32_t x, int32_t y) const {
    return !isNull() && ulx <= x && x <= lrx && uly <= y && y <= lry;
}

bool FixedPointRect::containsRect(const FixedPointRect& o) const {
    return o.ulx >= ulx && o.uly >= uly && o.lrx <= lrx && o.lry <= lry;
}

FixedPointRect FixedPointRect::scaled(float sx, float sy) const {
    return {4 * int32_t(std::floor(float(ulx >> 2) * sx)), 4 * int32_t(std::floor(float(uly >> 2) * sy)),
            4 * int32_t(std::ceil(float((lrx + 3) >> 2) * sx)), 4 * int32_t(std::ceil(float((lry + 3) >> 2) * sy))};
}

namespace {
constexpr long kMaxTargetSize = 16384;
long clampedRound(float v) { return std::clamp(std::lround(v), 1L, kMaxTargetSize); }
} // namespace

ScaledTargetSize scaledTargetSize(uint32_t width, uint32_t height, float2 scale) {
    long tw = clampedRound(float(width) * scale.x);
    long th = clampedRound(float(height) * scale.y);
    long wy = clampedRound(float(width) * scale.y);
    long d = std::labs(tw - wy);
    long s = std::max(1L, std::lround(scale.y));
    long misalignment = (s - (d / 2) % s) % s;
    return {uint32_t(tw), uint32_t(th), uint32_t(misalignment)};
}

float2 evenScaleX(uint32_t width, float2 scale) {
    long w = clampedRound(scale.x * float(width));
    w += w & 1;
    return {float(w) / float(width), scale.y};
}

float4x4 matrixFromFixedPoint(const uint8_t* source) {
    // Halfword i of the console's matrix lies at host halfword i XOR 1.
    auto half = [source](int i) {
        uint16_t v;
        __builtin_memcpy(&v, source + 2 * (i ^ 1), 2);
        return v;
    };
    float4x4 r;
    for (int i = 0; i < 16; i++) {
        int32_t fixed = int32_t((uint32_t(half(i)) << 16) | half(16 + i));
        r.m[i / 4][i % 4] = float(fixed) / 65536.0f;
    }
    return r;
}

void setMatrixInteger(float4x4& matrix, int row, int column, int16_t value) {
    float& e = matrix.m[row][column];
    uint32_t bits = (uint32_t(uint16_t(value)) << 16) | (uint32_t(int32_t(e * 65536.0f)) & 0xFFFFu);
    e = float(int32_t(bits)) / 65536.0f;
}

void setMatrixFraction(float4x4& matrix, int row, int column, uint16_t value) {
    float& e = matrix.m[row][column];
    uint32_t bits = (uint32_t(int32_t(e * 65536.0f)) & 0xFFFF0000u) | value;
    e = float(int32_t(bits)) / 65536.0f;
}

uint64_t Timer::current() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint64_t Timer::deltaMicroseconds(uint64_t since) { return microsecondsBetween(since, current()); }

void preciseSleepUntil(uint64_t deadline) {
    struct Estimate {
        double estimate = 0.0001, mean = 0.0001, m2 = 0.0;
        uint64_t count = 1;
    };
    thread_local Estimate e;
    uint64_t now = Timer::current();
    if (deadline <= now) {
        return;
    }
    double remaining = double(deadline - now) * 1e-9;
    while (e.estimate < remaining) {
        uint64_t start = Timer::current();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        double observed = double(Timer::current() - start) * 1e-9;
        remaining -= observed;
        if (observed < 0.002) {
            e.count += 1;
            double delta = observed - e.mean;
            e.mean += delta / double(e.count);
            e.m2 += delta * (observed - e.mean);
            double stddev = std::sqrt(e.m2 / double(e.count - 1));
            e.estimate = e.mean + 2.0 * stddev;
            if (remaining <= e.estimate) {
                break;
            }
        }
    }
    // The last stretch is shorter than a sleep can be trusted to be: spin on the clock.
    while (Timer::current() < deadline) {
    }
}

bool gpuLogEnabled() {
    static const bool enabled = std::getenv("VESSIK_GPU_LOG") != nullptr;
    return enabled;
}

} // namespace Prism
