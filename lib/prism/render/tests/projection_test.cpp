#include "prism/render/projection.hpp"

#include <gtest/gtest.h>

namespace Prism {
namespace {

N64LightBytes light(uint8_t r, uint8_t g, uint8_t b, int8_t dx, int8_t dy, int8_t dz, uint8_t marker = 0) {
    return {r, g, b, marker, dx, dy, dz};
}

TEST(LightEstimateTest, DirectionsAreSummedExactlyAndWeighted) {
    LightAccumulator acc;
    accumulateDirectionalLight(acc, light(255, 0, 0, 0, 127, 0), false);
    accumulateDirectionalLight(acc, light(0, 0, 255, 0, 127, 0), false);
    ASSERT_EQ(acc.directionSums.size(), 1u);
    EXPECT_EQ(acc.directionSums[0].weight, 2.0f);
    SceneLight s = estimateSceneLight(acc, 1.0f, 100.0f);
    EXPECT_EQ(s.diffuseColor, (float3{0.5f, 0, 0.5f}));
    EXPECT_EQ(s.direction, (float3{0, 1, 0}));
    EXPECT_EQ(s.position, (float3{0, 100, 0}));

    accumulateDirectionalLight(acc, light(255, 0, 0, 0, 126, 0), false); // one step apart
    EXPECT_EQ(acc.directionSums.size(), 2u);
    accumulateDirectionalLight(acc, light(255, 255, 255, 5, 5, 5, 9), true); // marked, skipped
    EXPECT_EQ(acc.directionSums.size(), 2u);
}

TEST(LightEstimateTest, TheHeaviestFirstDirectionWinsOrTheDefaultLight) {
    LightAccumulator acc;
    SceneLight none = estimateSceneLight(acc, 1.5f, 25000.0f);
    EXPECT_EQ(none.direction, (float3{0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(none.diffuseColor, (float3{0.8f * 1.5f, 0.7f * 1.5f, 0.6f * 1.5f}));
    EXPECT_EQ(none.specularColor, (float3{0.8f * 1.5f * 0.5f, 0.7f * 1.5f * 0.5f, 0.6f * 1.5f * 0.5f}));
    EXPECT_EQ(none.pointRadius, 250.0f);
    EXPECT_EQ(none.attenuationRadius, 1e11f);
    EXPECT_EQ(none.groupBits, 1u);

    accumulateDirectionalLight(acc, light(0, 0, 0, 1, 0, 0), false); // black: weight 0
    EXPECT_EQ(estimateSceneLight(acc, 1.0f, 1.0f).direction, (float3{0.5f, 1.0f, 0.0f}));

    accumulateDirectionalLight(acc, light(0, 255, 0, 0, 0, 127), false);
    accumulateDirectionalLight(acc, light(255, 0, 0, 127, 0, 0), false);
    EXPECT_EQ(estimateSceneLight(acc, 1.0f, 1.0f).direction, (float3{0, 0, 1}));

    LightAccumulator zero;
    accumulateDirectionalLight(zero, light(255, 255, 255, 0, 0, 0), false);
    EXPECT_EQ(estimateSceneLight(zero, 1.0f, 10.0f).position, (float3{0, 0, 0}));
}

TEST(ProjectionTest, StorageIsReusedAndRectanglesMerge) {
    Projection p;
    DrawCall d;
    for (int i = 0; i < 100; i++) {
        p.addDrawCall(d);
    }
    const DrawCall* storage = p.drawCalls.data();
    p.reset();
    EXPECT_TRUE(p.rect.isNull());
    d.rect = FixedPointRect(4, 4, 8, 8);
    p.addDrawCall(d);
    d.rect = FixedPointRect::null();
    p.addDrawCall(d);
    p.addDrawCall(d);
    EXPECT_EQ(p.drawCallCount, 3u);
    EXPECT_EQ(p.drawCalls.data(), storage);
    EXPECT_EQ(p.rect, FixedPointRect(4, 4, 8, 8));

    p.appendLight(SceneLight{});
    EXPECT_EQ(p.lightCount, 1u);
    p.type = ProjectionOrthographic;
    EXPECT_TRUE(p.usesFaceIndices());
    p.type = ProjectionRectangle;
    EXPECT_FALSE(p.usesFaceIndices());
}

} // namespace
} // namespace Prism
