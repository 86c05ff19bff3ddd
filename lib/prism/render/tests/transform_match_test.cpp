#include "prism/render/transform_match.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Prism {
namespace {

float4x4 turnAboutY(float angle, const float3& at, float scale) {
    float4x4 m = float4x4::identity();
    const float3x3 r = rotationY3x3(angle);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) m.m[i][j] = r.m[i][j] * scale;
    }
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

void expectNear(const float4x4& a, const float4x4& b) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-4f) << "element " << i << "," << j;
    }
}

// A translation moves under position mode 2 only while each step continues the last one: the first
// step has no history, a repeat follows it, a reversal does not. Mode 1 always moves, others never.
TEST(TransformMatchTest, PositionModeTwoFollowsSteadySteps) {
    const float4x4 a = turnAboutY(0, {0, 0, 0}, 1), b = turnAboutY(0, {1, 0, 0}, 1), c = turnAboutY(0, {2, 0, 0}, 1);
    TransformMatch m;
    m.distanceScore(a, b, 2);
    EXPECT_EQ(m.translate, 0);
    m.distanceScore(b, c, 2);
    EXPECT_EQ(m.translate, 1);
    m.distanceScore(c, b, 2);
    EXPECT_EQ(m.translate, 0);
    for (uint32_t mode : {1u, 0u, 3u}) {
        m.distanceScore(a, b, mode);
        EXPECT_EQ(m.translate, mode == 1 ? 1 : 0);
        EXPECT_EQ(m.lastDelta.x, 0.0f);
    }
}

TEST(TransformMatchTest, RotationModeDecidesScaleAndSkew) {
    const struct {
        uint32_t rotation, scale, skew;
        uint8_t rotate, scaled, skewed;
    } cases[] = {{2, 2, 2, 1, 1, 1}, {2, 1, 0, 1, 1, 0}, {1, 2, 2, 1, 0, 0}, {0, 1, 1, 0, 1, 1}, {3, 2, 1, 0, 0, 1}};
    const float4x4 i = float4x4::identity();
    for (const auto& c : cases) {
        TransformMatch m;
        m.compare(i, i, c.rotation, c.scale, c.skew);
        EXPECT_EQ(m.rotate, c.rotate);
        EXPECT_EQ(m.scale, c.scaled);
        EXPECT_EQ(m.skew, c.skewed);
    }
}

// Weight 0 gives the previous transform and 1 the current one, taken apart or element by element;
// half way, a decomposed turn (along the chord) and growth are half done.
TEST(TransformMatchTest, SolveRunsFromThePreviousToTheCurrentTransform) {
    const float4x4 previous = turnAboutY(0.2f, {1, 2, 3}, 1.0f), current = turnAboutY(1.0f, {3, 2, 1}, 2.0f);
    for (uint8_t decompose : {uint8_t(1), uint8_t(0)}) {
        TransformMatch m;
        m.translate = m.rotate = m.scale = 1;
        m.pick(previous, decompose);
        m.pick(current, decompose);
        expectNear(m.solve(0.0f, previous, current, true), previous);
        expectNear(m.solve(1.0f, previous, current, true), current);
    }
    TransformMatch m;
    m.translate = m.rotate = m.scale = 1;
    m.pick(previous, 1);
    m.pick(current, 1);
    expectNear(m.solve(0.5f, previous, current, false), turnAboutY(0.6f, {2, 2, 2}, 1.5f));
    // Without the rotation flag the turn stays the current one.
    m.rotate = 0;
    expectNear(m.solve(0.5f, previous, current, false), turnAboutY(1.0f, {2, 2, 2}, 1.5f));
}

// A mirrored previous transform is taken in whichever equivalent form turns least towards the
// current one; the ends still give both transforms.
TEST(TransformMatchTest, HandednessChangeKeepsTheEnds) {
    float4x4 previous = turnAboutY(0.3f, {0, 1, 0}, 1.0f);
    for (int j = 0; j < 3; j++) previous.m[0][j] = -previous.m[0][j];
    const float4x4 current = turnAboutY(0.5f, {0, 2, 0}, 1.0f);
    TransformMatch m;
    m.translate = m.rotate = m.scale = 1;
    m.pick(previous, 1);
    m.pick(current, 1);
    ASSERT_NE(m.slots[m.currentSlot].flipped, m.slots[m.currentSlot ^ 1].flipped);
    expectNear(m.solve(0.0f, previous, current, true), previous);
    expectNear(m.solve(1.0f, previous, current, true), current);
}

} // namespace
} // namespace Prism
