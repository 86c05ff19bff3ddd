#include <gtest/gtest.h>

#include "prism/gbi_encoding.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;

constexpr uint32_t kVertices = 0x20000;

// Screen space equals the vertex positions: identity matrices and a viewport of scale (1, -1)
// with no translation (the y flip of the screen undoes the negative scale).
class RspTriangleTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.beginTask(GBIFamily::F3DEX2);
        h.memory.fixedMatrix(0x30000, float4x4::identity());
        h.rsp().matrix(0x30000, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD);
        h.rsp().matrix(0x30000, g::f3dex2::MTX_LOAD);
        h.memory.viewport(0x8000, 4, -4, 1024, 0, 0, 0);
        h.rsp().setViewport(0x8000);
        h.rdp().setColorImage(0, 2, 320, 0x100000);
    }
    // Vertices 0..2 at the given screen positions (whole pixels), counter-clockwise on screen
    // when ccw is set.
    void vertices(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t z = 0) {
        h.memory.vertex(kVertices, x0, y0, z);
        h.memory.vertex(kVertices + 16, x1, y1, z);
        h.memory.vertex(kVertices + 32, x2, y2, z);
        h.rsp().loadVertices(kVertices, 3, 0);
    }
    DrawData& data() { return h.workload().drawData; }
    FramebufferPair& pair() { return h.workload().currentFramebufferPair(); }
    Harness h;
};

TEST_F(RspTriangleTest, CullingBothDropsTheTriangle) {
    vertices(0, 0, 10, 0, 0, 10);
    h.rsp().modifyGeometryMode(~0u, g::f3dex2::G_CULL_BOTH);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_TRUE(data().faceIndices.empty());
    EXPECT_EQ(h.state.drawCall.triangleCount, 0);
    EXPECT_EQ(h.workload().fbPairCount, 0u);
}

TEST_F(RspTriangleTest, FrontCullingReversesTheWinding) {
    vertices(0, 0, 10, 0, 0, 10);
    h.rsp().modifyGeometryMode(~0u, g::f3dex2::G_CULL_FRONT);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_EQ(data().faceIndices, (std::vector<uint32_t>{2, 1, 0}));
}

TEST_F(RspTriangleTest, BackFacingTrianglesAreKeptButDrawNoArea) {
    // Signed area (y1 - y0)(x2 - x0) - (y2 - y0)(x1 - x0) of this order is negative.
    vertices(0, 0, 10, 0, 0, 10);
    h.rsp().modifyGeometryMode(~0u, g::f3dex2::G_CULL_BACK);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_EQ(data().faceIndices.size(), 3u);
    EXPECT_EQ(h.state.drawCall.triangleCount, 1);
    EXPECT_TRUE(pair().drawColorRect.isNull());

    h.rsp().modifyGeometryMode(~g::f3dex2::G_CULL_BACK, 0);
    h.rsp().drawTriangle(0, 1, 2);
    EXPECT_EQ(pair().drawColorRect, FixedPointRect(0, 0, 40, 40));
}

TEST_F(RspTriangleTest, TheDrawnRectangleRoundsOutwardAndFollowsDepthUpdate) {
    // Screen x from 10.25 to 20.5: 41 to 84 in quarter pixels.
    h.memory.viewport(0x8000, 1, -1, 1024, 0, 0, 0); // scale 0.25: positions in quarter pixels
    h.rsp().setViewport(0x8000);
    vertices(41, 8, 82, 8, 41, 40);
    h.rsp().drawTriangle(0, 2, 1);
    EXPECT_EQ(pair().drawColorRect, FixedPointRect(41, 8, 84, 40));
    EXPECT_TRUE(pair().drawDepthRect.isNull());
    h.rsp().setOtherMode(0, 0x20); // Z_UPD
    h.rsp().drawTriangle(0, 2, 1);
    EXPECT_EQ(pair().drawDepthRect, FixedPointRect(41, 8, 84, 40));
}

TEST_F(RspTriangleTest, DepthBranches) {
    // A viewport z scale of 1/1024: a vertex at z = 1 lies at depth 1/1024.
    h.memory.viewport(0x8000, 4, -4, 1, 0, 0, 0);
    h.rsp().setViewport(0x8000);
    vertices(0, 0, 1, 0, 0, 1, 1);
    const uint8_t* list = h.memory.data() + 0x1000;
    ASSERT_EQ(data().posScreen[0].z, 1.0f / 1024);
    h.rsp().setSegment(0, 0);
    struct Case {
        uint32_t z;
        bool force;
        bool taken;
    } cases[] = {{0x10000, false, false}, {0x10001, false, true}, {0x0, true, true}};
    for (const Case& c : cases) {
        h.state.enhancementConfiguration.forceBranch = c.force;
        const uint8_t* cursor = list;
        h.rsp().branchZ(0x5000, 0, c.z, cursor);
        EXPECT_EQ(cursor, c.taken ? h.memory.data() + 0x5000 - 8 : list) << c.z;
    }
    h.state.enhancementConfiguration.forceBranch = false;
    const uint8_t* cursor = list;
    h.rsp().branchZ(0x5000, 300, 0xFFFFFFFF, cursor); // no slot 300: not taken
    EXPECT_EQ(cursor, list);
}

TEST_F(RspTriangleTest, AVertexTestMarksOneDrawAtEachEnd) {
    vertices(0, 0, 10, 0, 0, 10);
    h.rsp().drawTriangle(0, 1, 2);
    h.rsp().vertexTestBegin(1);
    h.rsp().drawTriangle(0, 1, 2);
    h.rsp().vertexTestEnd();
    h.rsp().drawTriangle(0, 1, 2);
    h.state.flushDraw();
    const Projection& p = pair().projections[0];
    ASSERT_EQ(p.drawCallCount, 5u);
    EXPECT_EQ(p.drawCalls[1].vertexTestMode, VertexTestBegin);
    EXPECT_EQ(p.drawCalls[1].vertexTestIndex, 1u);
    EXPECT_EQ(p.drawCalls[1].triangleCount, 1);
    EXPECT_EQ(p.drawCalls[3].vertexTestMode, VertexTestEnd);
    EXPECT_EQ(p.drawCalls[0].vertexTestMode + p.drawCalls[2].vertexTestMode + p.drawCalls[4].vertexTestMode, 0);
    // The begin's triangle and the draws inside count for the vertex test's index buffer.
    EXPECT_EQ(h.workload().faceIndexCapacityCount, 6u);
    EXPECT_EQ(std::vector<uint32_t>(data().faceIndices.begin() + 3, data().faceIndices.begin() + 6),
              (std::vector<uint32_t>{1, 1, 1}));
}

TEST_F(RspTriangleTest, FrontCullingKeepsTheWholeIndexOfAVertexTestEnd) {
    for (int i = 0; i < 100; i++) {
        h.memory.vertex(kVertices + 16 * i, int16_t(i), 0, 0);
    }
    for (int i = 0; i < 3; i++) {
        h.rsp().loadVertices(kVertices, 100, 0);
    }
    h.rsp().vertexTestBegin(80); // workload index 280
    h.rsp().modifyGeometryMode(~0u, g::f3dex2::G_CULL_FRONT);
    h.rsp().vertexTestEnd();
    EXPECT_EQ(h.rsp().vertexTestIndex, 280u);
    EXPECT_EQ(std::vector<uint32_t>(data().faceIndices.end() - 3, data().faceIndices.end()),
              (std::vector<uint32_t>{280, 280, 280}));
}

} // namespace
} // namespace Prism
