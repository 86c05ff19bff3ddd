#include <gtest/gtest.h>

#include "prism/gbi_encoding.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;

constexpr uint32_t kVertices = 0x20000;

struct P {
    int16_t x, y, z;
};

// World space equals the vertex positions (identity model-view).
class WallTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.beginTask(GBIFamily::F3DEX2);
        h.memory.fixedMatrix(0x30000, float4x4::identity());
        h.rsp().matrix(0x30000, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD);
        h.rsp().matrix(0x30000, g::f3dex2::MTX_LOAD);
        h.rdp().setColorImage(0, 2, 320, 0x100000);
        h.rsp().setWallMode(1);
        h.rsp().modifyGeometryMode(~0u, g::f3dex2::G_CULL_BACK);
    }
    // Draws one triangle; returns how many indices it appended.
    size_t draw(P a, P b, P c) {
        h.memory.vertex(kVertices, a.x, a.y, a.z);
        h.memory.vertex(kVertices + 16, b.x, b.y, b.z);
        h.memory.vertex(kVertices + 32, c.x, c.y, c.z);
        h.rsp().loadVertices(kVertices, 3, 0);
        size_t before = faces().size();
        h.rsp().drawTriangle(0, 1, 2);
        return faces().size() - before;
    }
    std::vector<uint32_t>& faces() { return h.workload().drawData.faceIndices; }
    Harness h;
};

TEST_F(WallTest, ACulledWallGetsAReversedCopyThatAPartnerCollapses) {
    EXPECT_EQ(draw({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), 6u);
    EXPECT_EQ(h.state.drawCall.triangleCount, 2);
    EXPECT_EQ(std::vector<uint32_t>(faces().begin() + 3, faces().end()), (std::vector<uint32_t>{2, 1, 0}));

    // The same wall facing the other way, 8 units off its plane: the copy collapses.
    EXPECT_EQ(draw({0, 10, -8}, {10, 0, -8}, {0, 0, -8}), 3u);
    EXPECT_EQ(std::vector<uint32_t>(faces().begin() + 3, faces().begin() + 6), (std::vector<uint32_t>{2, 2, 2}));
    EXPECT_EQ(h.state.drawCall.triangleCount, 3);
}

TEST_F(WallTest, FloorsAreNeverWallsAndFarPlanesNeverMatch) {
    EXPECT_EQ(draw({0, 0, 0}, {0, 0, 10}, {10, 0, 0}), 3u);
    EXPECT_TRUE(h.rsp().wallTriangles.empty());
    EXPECT_EQ(draw({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), 6u);
    // Facing the other way 17 units off: no partner, a copy of its own.
    EXPECT_EQ(draw({0, 10, -17}, {10, 0, -17}, {0, 0, -17}), 6u);
}

TEST_F(WallTest, CulledWallsFacingTheSameWayMatchOnlyCloseAndOverlapping) {
    EXPECT_EQ(draw({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), 6u);
    EXPECT_EQ(draw({0, 0, 2}, {10, 0, 2}, {0, 10, 2}), 3u);  // 2 units apart, overlapping
    EXPECT_EQ(draw({0, 0, 5}, {10, 0, 5}, {0, 10, 5}), 6u);  // 3 units from the nearest
    EXPECT_EQ(draw({30, 0, 5}, {40, 0, 5}, {30, 10, 5}), 6u); // beside the others, not over them
}

TEST_F(WallTest, RecordingModesAndExcludedTextures) {
    h.rsp().setWallMode(2);
    EXPECT_EQ(draw({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), 3u);
    EXPECT_FALSE(h.rsp().wallTriangles.empty());

    h.rsp().setWallMode(1);
    h.rdp().lastLoadAddress = 0x80123450;
    h.rsp().excludeWallTexture(0x00123450);
    EXPECT_EQ(draw({50, 0, 0}, {60, 0, 0}, {50, 10, 0}), 3u);
    h.rsp().excludeWallTexture(0);
    EXPECT_EQ(draw({90, 0, 0}, {100, 0, 0}, {90, 10, 0}), 6u);
}

} // namespace
} // namespace Prism
