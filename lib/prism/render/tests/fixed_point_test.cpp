#include "prism/render/fixed_point.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Prism {
namespace {

TEST(FixedPointRectTest, NullMergeIntersectionAndEdges) {
    FixedPointRect r = FixedPointRect::null();
    EXPECT_TRUE(r.isNull());
    r.merge({0, 0, 4, 4});
    EXPECT_EQ(r, FixedPointRect(0, 0, 4, 4));

    FixedPointRect apart = FixedPointRect(0, 0, 8, 8).intersection({16, 16, 24, 24});
    EXPECT_EQ(apart, FixedPointRect(16, 16, 8, 8));
    EXPECT_NE(apart, FixedPointRect::null());
    EXPECT_TRUE(apart.isNull());
    EXPECT_TRUE(apart.isEmpty());
    EXPECT_TRUE(FixedPointRect(0, 0, 8, 8).intersection(FixedPointRect::null()).isNull());

    FixedPointRect e(5, 0, 8, 0);
    EXPECT_EQ(e.left(0), 1);
    EXPECT_EQ(e.left(1), 2);
    EXPECT_EQ(e.right(1), 2);
    EXPECT_EQ(FixedPointRect(-5, 0, 0, 0).left(0), -2); // arithmetic shift rounds down
    EXPECT_TRUE(FixedPointRect(0, 0, 8, 8).contains(8, 8));
    EXPECT_FALSE(FixedPointRect::null().contains(0, 0));
    EXPECT_EQ(FixedPointRect(1, 1, 7, 7).scaled(2, 2), FixedPointRect(0, 0, 16, 16));
}

TEST(FixedPointRectTest, TargetSizes) {
    struct Case {
        float2 scale;
        ScaledTargetSize expected;
    } cases[] = {
        {{2.0f, 2.0f}, {640, 480, 0}},
        {{3.0f, 2.0f}, {960, 480, 0}},
        {{2.5f, 3.0f}, {800, 720, 1}},
        {{100.0f, 0.0f}, {16384, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledTargetSize(320, 240, c.scale), c.expected) << c.scale.x << "x" << c.scale.y;
    }
    EXPECT_EQ(evenScaleX(320, {1.5f, 7.0f}), (float2{480.0f / 320.0f, 7.0f}));
    EXPECT_EQ(evenScaleX(323, {1.5f, 1.0f}).x, 486.0f / 323.0f);
}

// Builds a console matrix as game memory holds it: halfword i at host halfword i XOR 1.
void storeFixed(uint8_t* bytes, int element, int32_t fixed) {
    uint16_t integer = uint16_t(uint32_t(fixed) >> 16), fraction = uint16_t(fixed);
    std::memcpy(bytes + 2 * (element ^ 1), &integer, 2);
    std::memcpy(bytes + 2 * ((16 + element) ^ 1), &fraction, 2);
}

TEST(FixedPointMatrixTest, ConversionAndPartWrites) {
    uint8_t bytes[64] = {};
    storeFixed(bytes, 0, 0x00018000);  // 1.5
    storeFixed(bytes, 5, -0x00008000); // -0.5
    storeFixed(bytes, 14, 0x7FFF0001); // 32767 + 1/65536
    float4x4 m = matrixFromFixedPoint(bytes);
    EXPECT_EQ(m.m[0][0], 1.5f);
    EXPECT_EQ(m.m[1][1], -0.5f);
    EXPECT_EQ(m.m[3][2], float(0x7FFF0001) / 65536.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);

    setMatrixInteger(m, 0, 0, 3); // keeps the fraction .5
    EXPECT_EQ(m.m[0][0], 3.5f);
    setMatrixFraction(m, 0, 0, 0x4000); // keeps the integer 3
    EXPECT_EQ(m.m[0][0], 3.25f);
    setMatrixInteger(m, 1, 1, -2); // -0.5 is 0xFFFF8000: fraction 0x8000 kept
    EXPECT_EQ(m.m[1][1], -1.5f);
}

TEST(PreciseSleepTest, AFutureDeadlineIsNotLeftEarly) {
    preciseSleepUntil(Timer::current() - 1000);
    uint64_t deadline = Timer::current() + 3'000'000; // 3 ms
    preciseSleepUntil(deadline);
    EXPECT_GE(Timer::current(), deadline);
    EXPECT_EQ(Timer::microsecondsBetween(1000, 9000), 8u);
}

} // namespace
} // namespace Prism
