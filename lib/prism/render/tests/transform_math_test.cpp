#include "prism/render/transform_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Prism {
namespace {

float4x4 perspective(float n, float f, float fovY) {
    float4x4 p;
    p.m[0][0] = 1.0f / std::tan(fovY / 2);
    p.m[1][1] = 1.0f / std::tan(fovY / 2);
    p.m[2][2] = (f + n) / (n - f);
    p.m[2][3] = -1.0f;
    p.m[3][2] = 2 * f * n / (n - f);
    return p;
}

void expectNear(const float4x4& a, const float4x4& b, float tolerance) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "element " << i << "," << j;
        }
    }
}

TEST(TransformMathTest, ProjectionParametersOfAPerspective) {
    float4x4 p = perspective(1, 100, float(std::numbers::pi / 3));
    EXPECT_NEAR(projectionNear(p), 1.0f, 1e-4f);
    EXPECT_NEAR(projectionFar(p), 100.0f, 1e-2f);
    EXPECT_NEAR(projectionFov(p), float(std::numbers::pi / 3), 1e-5f);
    float4x4 tiny = perspective(1e-7f, 100, 1.0f);
    EXPECT_EQ(projectionNear(tiny), 1e-5f);
}

TEST(TransformMathTest, SplitViewProjectionGivesBackTheCameraAndItsLens) {
    // A camera turned about y and moved, times a symmetric perspective.
    float4x4 view = float4x4::identity();
    float a = 0.7f;
    view.m[0][0] = std::cos(a), view.m[0][2] = -std::sin(a);
    view.m[2][0] = std::sin(a), view.m[2][2] = std::cos(a);
    view.m[3][0] = 10, view.m[3][1] = -3, view.m[3][2] = -40;
    float4x4 lens = perspective(2, 500, 1.1f);
    float4x4 combined = view * lens;
    float4x4 v, p;
    splitViewProjection(combined, v, p);
    expectNear(v, view, 1e-4f);
    expectNear(p, lens, 1e-3f);
    expectNear(v * p, combined, 1e-3f);

    float4x4 degenerate; // every column zero: sx = sy = 0
    degenerate.m[3][3] = 1;
    splitViewProjection(degenerate, v, p);
    EXPECT_TRUE(isIdentity(v));
    EXPECT_EQ(p, degenerate);
}

TEST(TransformMathTest, MatrixTests) {
    struct Case {
        float m33;
        bool split;
    } cases[] = {{0.0f, false}, {1.0f, false}, {1e-7f, false}, {0.9999995f, false}, {0.5f, true}};
    for (const Case& c : cases) {
        float4x4 m;
        m.m[3][3] = c.m33;
        EXPECT_EQ(needsProjectionSplit(m), c.split) << c.m33;
    }
    float4x4 almost = float4x4::identity();
    almost.m[3][3] = 1.0000001f;
    EXPECT_FALSE(isAffine(almost));
    EXPECT_TRUE(isAffine(float4x4::identity()));
    float4x4 negativeZero = float4x4::identity();
    negativeZero.m[1][2] = -0.0f;
    EXPECT_TRUE(isIdentity(negativeZero));
    float4x4 b = float4x4::identity();
    b.m[0][1] = -2, b.m[3][3] = 4;
    EXPECT_EQ(matrixDistance(float4x4::identity(), b), 5.0f);
}

TEST(TransformMathTest, DecompositionRefusesDegenerateMatrices) {
    float4 r, s, k, t, p;
    bool flipped = false;
    float4x4 noW = float4x4::identity();
    noW.m[3][3] = 0;
    EXPECT_FALSE(decomposeMatrix(noW, r, s, k, t, p, flipped));
    float4x4 singular = float4x4::identity();
    singular.m[2][2] = 0;
    EXPECT_FALSE(decomposeMatrix(singular, r, s, k, t, p, flipped));
}

TEST(TransformMathTest, AMirrorIsAFlippedHalfTurn) {
    float4x4 mirror = float4x4::identity();
    mirror.m[0][0] = -1;
    DecomposedTransform d(mirror);
    ASSERT_TRUE(d.valid);
    EXPECT_TRUE(d.flipped);
    EXPECT_EQ((float3{d.scale.x, d.scale.y, d.scale.z}), (float3{-1, -1, -1}));
    EXPECT_EQ(d.rotation, (float4{1, 0, 0, 0}));
    expectNear(composeMatrix(d.rotation, d.scale, d.skew, d.translation, d.perspective), mirror, 1e-6f);
}

TEST(TransformMathTest, ComposeUndoesDecomposeWithSkewAndPerspective) {
    float4x4 m;
    float values[16] = {1.2f, 0.3f, -0.4f, 0.01f, 0.2f, 0.9f, 0.5f, -0.02f,
                        0.1f, -0.6f, 1.4f, 0.03f, 5.0f, -7.0f, 12.0f, 2.0f};
    for (int i = 0; i < 16; i++) {
        m.m[i / 4][i % 4] = values[i];
    }
    DecomposedTransform d(m);
    ASSERT_TRUE(d.valid);
    EXPECT_NE(d.skew.z, 0.0f);
    EXPECT_NE(d.perspective.x, 0.0f);
    float4x4 normalised = m;
    for (auto& row : normalised.m) {
        for (float& e : row) {
            e /= 2.0f;
        }
    }
    expectNear(composeMatrix(d.rotation, d.scale, d.skew, d.translation, d.perspective), normalised, 1e-4f);
}

TEST(TransformMathTest, InterpolationOfParts) {
    float4x4 prev, cur;
    for (int i = 0; i < 16; i++) {
        prev.m[i / 4][i % 4] = 0;
        cur.m[i / 4][i % 4] = 8;
    }
    float4x4 r = interpolateMatrixParts(prev, cur, true, false, true, 0.25f);
    EXPECT_EQ(r.m[0][0], 8.0f); // linear part off
    EXPECT_EQ(r.m[3][1], 2.0f); // translation
    EXPECT_EQ(r.m[1][3], 2.0f); // projective column
    EXPECT_EQ(r.m[3][3], 2.0f);
    EXPECT_EQ(lerpMatrix(prev, cur, 0.5f).m[2][1], 4.0f);

    DecomposedTransform a, b;
    a.rotation = {0, 0, 0, 2};
    b = a;
    DecomposedTransform same = interpolateDecomposed(a, b, 0.5f, false, true, false, false, false, true);
    EXPECT_EQ(same.rotation, (float4{0, 0, 0, 1}));
    EXPECT_TRUE(same.valid);

    // q and -q name one rotation: the shorter arc keeps it still.
    float s = std::sqrt(0.5f);
    a.rotation = {s, 0, 0, s};
    b.rotation = {-s, 0, 0, -s};
    DecomposedTransform shortArc = interpolateDecomposed(a, b, 0.5f, false, true, false, false, false, true);
    EXPECT_NEAR(shortArc.rotation.x, s, 1e-6f);
    EXPECT_NEAR(shortArc.rotation.w, s, 1e-6f);

    a.translation = {0, 0, 0, 7};
    b.translation = {4, 4, 4, 9};
    DecomposedTransform moved = interpolateDecomposed(a, b, 0.5f, true, false, false, false, false, false);
    EXPECT_EQ(moved.translation, (float4{2, 2, 2, 7}));
    EXPECT_EQ(moved.rotation, b.rotation); // rotation flag clear: the current one
}

TEST(TransformMathTest, RandomAndBarycentric) {
    uint32_t state = 0;
    float v = nextRandomFloat(state);
    EXPECT_EQ(state, 1013904223u);
    EXPECT_EQ(v, float(1013904223u & 0xFFFFFF) / 16777216.0f);
    EXPECT_NEAR(v, 0.4334f, 1e-4f);

    float2 a{1, 1}, b{5, 1}, c{1, 3};
    EXPECT_EQ(barycentric2D(a, a, b, c), (float2{0, 0}));
    EXPECT_EQ(barycentric2D(b, a, b, c), (float2{1, 0}));
    EXPECT_EQ(barycentric2D(c, a, b, c), (float2{0, 1}));
}

} // namespace
} // namespace Prism
