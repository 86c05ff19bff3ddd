#include "prism/render/workload.hpp"

#include <gtest/gtest.h>

namespace Prism {
namespace {

TEST(WorkloadTest, ResetLeavesTheDefaultEntries) {
    Workload w;
    w.drawData.pos.push_back(1);
    w.drawData.worldTransforms.push_back(float4x4{});
    w.fbPairCount = 3;
    w.reset();
    const DrawData& d = w.drawData;
    for (const auto* m : {&d.viewTransforms, &d.projTransforms, &d.viewProjTransforms, &d.worldTransforms}) {
        ASSERT_EQ(m->size(), 1u);
        EXPECT_EQ((*m)[0], float4x4::identity());
    }
    ASSERT_EQ(d.viewports.size(), 1u);
    EXPECT_EQ(d.viewports[0], (RSPViewport{{1, 1, 1}, {0, 0, 0}}));
    EXPECT_EQ(d.clipRatios, (std::vector<int16_t>{1, 1, -1, -1}));
    ASSERT_EQ(d.transformGroups.size(), 1u);
    EXPECT_EQ(d.transformGroups[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(d.transformGroups[0], TransformGroup{});
    EXPECT_TRUE(d.pos.empty());
    EXPECT_EQ(w.fbPairs.size(), 1u);
    EXPECT_EQ(w.fbPairCount, 0u);
    EXPECT_EQ(w.currentFramebufferPairIndex(), 0u);
    w.resetWithFrame(42);
    EXPECT_EQ(w.interpreterFrame, 42u);
}

TEST(WorkloadTest, AnEmptyPairIsReusedAndADrawnOneIsKept) {
    Workload w;
    EXPECT_TRUE(w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
    EXPECT_EQ(w.currentFramebufferPairIndex(), 0u);
    EXPECT_FALSE(w.addFramebufferPair(0x300000, 0, 2, 320, 0x200000));
    EXPECT_EQ(w.fbPairCount, 1u);
    EXPECT_EQ(w.fbPairs[0].colorAddress, 0x300000u);

    FramebufferPair& pair = w.currentFramebufferPair();
    pair.addProjection(0, ProjectionPerspective);
    DrawCall draw;
    draw.otherMode = (uint64_t(1) << 52) | 0x30; // 2-cycle, depth compare and update
    pair.addDrawCall(draw);
    EXPECT_TRUE(pair.readsDepth);
    EXPECT_TRUE(pair.writesDepth);
    EXPECT_FALSE(pair.onlyFillRects);
    EXPECT_EQ(pair.cycleCounts[1], 1u);

    EXPECT_TRUE(w.addFramebufferPair(0x400000, 0, 2, 320, 0x200000));
    EXPECT_EQ(w.currentFramebufferPairIndex(), 1u);
    EXPECT_EQ(w.fbPairs[0].drawCallCount, 1u); // the drawn pair is untouched
}

TEST(WorkloadTest, ProjectionsMatchByTypeAndTransform) {
    FramebufferPair pair;
    EXPECT_FALSE(pair.matchesLastProjection(0, ProjectionPerspective));
    EXPECT_EQ(pair.addProjection(3, ProjectionPerspective), 0u);
    EXPECT_EQ(pair.addProjection(4, ProjectionOrthographic), 1u);
    uint32_t index = 99;
    EXPECT_TRUE(pair.matchesLastProjection(4, ProjectionOrthographic, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(pair.matchesLastProjection(3, ProjectionPerspective));
    EXPECT_FALSE(pair.matchesLastProjection(4, ProjectionPerspective));
}

TEST(WorkloadTest, ABlendColourRectangleAloneDoesNotCountAsDrawn) {
    struct Case {
        uint32_t otherModeL, otherModeH;
        int draws;
        bool drawn;
    } cases[] = {
        {0x0C844000, 0, 1, false},            // 1-cycle, force blend, blend colour in the first mux
        {0x0C840000, 0, 1, true},             // without force blend n drops to 0
        {0x03214000, 1u << 20, 1, false},     // 2-cycle, second mux form
        {0x03214000, 0, 1, true},             // second form needs two cycles
        {0x0C844000, 3u << 20, 1, true},      // fill
        {0x0C844000, 0, 2, true},             // two draws always count
    };
    for (const Case& c : cases) {
        FramebufferPair pair;
        pair.addProjection(0, ProjectionRectangle);
        DrawCall draw;
        draw.otherMode = (uint64_t(c.otherModeH) << 32) | c.otherModeL;
        for (int i = 0; i < c.draws; i++) {
            pair.addDrawCall(draw);
        }
        EXPECT_EQ(pair.countsAsDrawn(), c.drawn) << std::hex << c.otherModeL << " " << c.otherModeH;
    }
    FramebufferPair fills;
    fills.addProjection(0, ProjectionRectangle);
    DrawCall fill;
    fill.otherMode = uint64_t(3u << 20) << 32;
    fills.addDrawCall(fill);
    EXPECT_TRUE(fills.onlyFillRects);
}

TEST(WorkloadTest, ChangeNames) {
    EXPECT_EQ(changeName(3), "Unknown");
    EXPECT_EQ(changeName(11), "GeometryMode");
    EXPECT_EQ(changeName(26), "Extended");
    EXPECT_TRUE(bitOfWord(0x2, 33));
    EXPECT_TRUE(isUnitTextureStep(-1024, 1024));
    EXPECT_FALSE(isUnitTextureStep(1024, 512));
}

} // namespace
} // namespace Prism
