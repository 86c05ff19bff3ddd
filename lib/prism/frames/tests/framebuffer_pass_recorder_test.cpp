#include <gtest/gtest.h>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"

namespace Prism {
namespace {

using Kind = FramebufferInstruction::Kind;

constexpr uint64_t kFillMode = uint64_t(3u << 20) << 32;

FixedPointRect pixels(int32_t l, int32_t t, int32_t r, int32_t b) { return {l * 4, t * 4, r * 4, b * 4}; }

DrawCall rectangle(FixedPointRect rect) {
    DrawCall d;
    d.rect = rect;
    d.scissor = pixels(0, 0, 320, 240);
    d.triangleCount = 2;
    return d;
}

DrawCall triangles(int32_t count, uint32_t faceStart) {
    DrawCall d;
    d.scissor = pixels(0, 0, 320, 240);
    d.triangleCount = count;
    d.faceIndexStart = faceStart;
    return d;
}

// One 320 x 240 pair recorded at 1.5 x 1 for a 2:1 screen: the base-aspect part of the output is
// 320 of its 480 columns, 80 on each side.
class FramebufferPassRecorderTest : public ::testing::Test {
protected:
    FramebufferPassRecorderTest() : color(0x100000, RenderTargetColor, {}, false) {
        w.fbPairCount = 1;
        pair().colorSiz = 2;
        pair().scissorRect = pixels(0, 0, 320, 240);
        storage.colorTarget = &color;
    }
    FramebufferPair& pair() { return w.fbPairs[0]; }
    Projection& project(uint32_t type, uint32_t transformIndex = 0) {
        return pair().projections[pair().addProjection(transformIndex, type)];
    }
    const std::vector<FramebufferInstruction>& record(uint32_t drawLimit = UINT32_MAX) {
        FramebufferRecordParams p;
        p.storage = &storage;
        p.workload = &w;
        p.fbWidth = 320;
        p.fbHeight = 240;
        p.outputWidth = 480;
        p.outputHeight = 240;
        p.resolutionScale[0] = 1.5f;
        p.targetAspect = 2.0f;
        p.drawLimit = drawLimit;
        recorder.resetFrame(false, 1.0f);
        recorder.recordFramebufferPair(p);
        return recorder.instructions();
    }

    Workload w;
    RenderTarget color;
    RenderFramebufferStorage storage;
    FramebufferPassRecorder recorder{nullptr, nullptr};
};

// Rectangles keep the game's aspect about the centre unless they cover the width or the game asks
// otherwise; the screen transform places the unit quad on the mapped pixels.
TEST_F(FramebufferPassRecorderTest, RectanglesStretchOnlyWhenTheyCoverTheWidthOrAreAskedTo) {
    struct Case {
        FixedPointRect rect;
        uint8_t extended;
        float left, right;
    } cases[] = {
        {pixels(0, 0, 320, 240), 0, 0, 480},     // full width: widened with the screen
        {pixels(0, 0, 320, 240), 2, 80, 400},    // asked to keep the base aspect
        {pixels(100, 0, 120, 240), 1, 150, 180}, // asked to stretch
        {pixels(100, 0, 120, 240), 0, 180, 200}, // base aspect about the centre
    };
    Projection& p = project(ProjectionRectangle);
    for (const Case& c : cases) {
        DrawCall d = rectangle(c.rect);
        d.rectExtendedValue = c.extended;
        p.addDrawCall(d);
    }
    const auto& out = record();
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        const FramebufferInstruction& ins = out[i];
        EXPECT_EQ(ins.kind, Kind::Rectangles);
        EXPECT_FLOAT_EQ(ins.screenScale.x, (cases[i].right - cases[i].left) / 480.0f) << i;
        const float centre = (cases[i].left + cases[i].right) / 2.0f;
        EXPECT_FLOAT_EQ(ins.screenOffset.x, (centre - 240.0f) / 240.0f + 1.0f / 480.0f) << i;
        EXPECT_FLOAT_EQ(ins.screenScale.y, 1.0f);
    }
    // The scissor follows the rectangle's decision.
    EXPECT_EQ(out[0].scissor, (PixelRect{0, 0, 480, 240}));
    EXPECT_EQ(out[1].scissor, (PixelRect{80, 0, 400, 240}));
}

// A full-width 3D view wider than high is widened with the screen; with an alignment origin it
// is squeezed to the base aspect and moved towards its origin.
TEST_F(FramebufferPassRecorderTest, ViewportsWidenOrSqueezeByTheirOrigin) {
    // Two full-screen viewports: transform 0 aligned to the left edge, transform 1 without origin.
    const RSPViewport full{{160, 120, 511}, {160, 120, 511}};
    w.drawData.viewports = {full, full};
    w.drawData.clipRatios = {1, 1, -1, -1, 1, 1, -1, -1};
    w.drawData.viewportOrigins = {0, 2048};
    project(ProjectionPerspective, 1).addDrawCall(triangles(1, 0));
    project(ProjectionPerspective, 0).addDrawCall(triangles(1, 3));
    const auto& out = record();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].screenScale.x, 1.0f);
    EXPECT_FLOAT_EQ(out[0].screenOffset.x, 1.0f / 480.0f);
    EXPECT_EQ(out[0].scissor, (PixelRect{0, 0, 480, 240}));
    EXPECT_FLOAT_EQ(out[1].screenScale.x, 320.0f / 480.0f);
    EXPECT_FLOAT_EQ(out[1].screenOffset.x, -80.0f / 240.0f + 1.0f / 480.0f);
    EXPECT_EQ(out[1].start, 3u);
}

// Fills clear with the highlight colour first, the depth value without a colour target, else the
// fill colour in the framebuffer's format.
TEST_F(FramebufferPassRecorderTest, FillsTakeHighlightDepthOrFramebufferColour) {
    Projection& p = project(ProjectionRectangle);
    DrawCall fill = rectangle(pixels(0, 0, 320, 240));
    fill.otherMode = kFillMode;
    fill.fillColor = 0xF801F801u; // red, opaque, in RGBA5551
    p.addDrawCall(fill);
    fill.highlightColor = 0x00FF00FFu;
    p.addDrawCall(fill);
    const auto& out = record();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Kind::Fill);
    EXPECT_EQ(out[0].fillColor, (float4{1, 0, 0, 1}));
    EXPECT_EQ(out[0].fillRect, (PixelRect{0, 0, 480, 240}));
    EXPECT_EQ(out[1].fillColor, (float4{0, 1, 0, 1}));

    storage.colorTarget = nullptr;
    pair().projections[0].drawCalls[0].fillColor = 0xFFFFFFFFu;
    EXPECT_FLOAT_EQ(record()[0].fillColor.x, 1.0f);
}

// The draw limit counts instructions; projections without a scissor record nothing.
TEST_F(FramebufferPassRecorderTest, DrawLimitAndNullScissors) {
    DrawCall hidden = rectangle(pixels(0, 0, 10, 10));
    hidden.scissor = FixedPointRect::null();
    project(ProjectionRectangle).addDrawCall(hidden);
    EXPECT_TRUE(record().empty());
    EXPECT_TRUE(recorder.instructionLists(0).empty());

    Projection& p = project(ProjectionRectangle);
    for (int i = 0; i < 5; i++) p.addDrawCall(rectangle(pixels(0, 0, 10, 10)));
    EXPECT_EQ(record(3).size(), 3u);
    EXPECT_EQ(recorder.renderIndices().size(), 3u);
    EXPECT_EQ(recorder.instructionLists(0), (std::vector<std::vector<uint32_t>>{{0, 1, 2}}));
    EXPECT_EQ(record(0).size(), 0u);
}

// Draws between the markers of a vertex test draw from the test's output indices, packed from 0;
// the group's index count sums them; a draw after the closing marker uses its own face indices.
TEST_F(FramebufferPassRecorderTest, VertexTestGroupsRouteDrawsToTheOutputIndices) {
    Projection& p = project(ProjectionPerspective);
    DrawCall begin = triangles(0, 30);
    begin.vertexTestMode = VertexTestBegin;
    begin.vertexTestIndex = 7;
    DrawCall end = triangles(0, 0);
    end.vertexTestMode = VertexTestEnd;
    p.addDrawCall(begin);
    p.addDrawCall(triangles(2, 33));
    p.addDrawCall(triangles(3, 39));
    p.addDrawCall(end);
    p.addDrawCall(triangles(1, 48));
    const auto& out = record();
    ASSERT_EQ(out.size(), 5u);
    const Kind kinds[] = {Kind::VertexTest, Kind::RspTriangles, Kind::RspTriangles, Kind::Nothing,
                          Kind::RspTriangles};
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(out[i].kind, kinds[i]) << i;
    EXPECT_EQ(out[0].vertexTest.vertexIndex, 7u);
    EXPECT_EQ(out[0].vertexTest.srcIndexStart, 33u);
    EXPECT_EQ(out[0].vertexTest.dstIndexStart, 0u);
    EXPECT_EQ(out[0].vertexTest.indexCount, 15u);
    EXPECT_EQ(out[1].start, 0u);
    EXPECT_EQ(out[2].start, 6u);
    EXPECT_TRUE(out[2].flags & FramebufferInstruction::UsesVertexTestIndices);
    EXPECT_EQ(out[4].start, 48u);
    EXPECT_FALSE(out[4].flags & FramebufferInstruction::UsesVertexTestIndices);
}

} // namespace
} // namespace Prism
