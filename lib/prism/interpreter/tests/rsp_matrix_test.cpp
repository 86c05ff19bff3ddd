#include <gtest/gtest.h>

#include <cmath>

#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;

float4x4 translation(float x, float y, float z) { return translationMatrix({x, y, z}); }

class RspMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { h.beginTask(GBIFamily::F3DEX2); }
    // Loads the matrix m, written at address, with the parameter bits of the F3DEX2 style.
    void load(uint32_t address, const float4x4& m, uint8_t params) {
        h.memory.fixedMatrix(address, m);
        h.rsp().matrix(address, params);
    }
    Harness h;
};

TEST_F(RspMatrixTest, SegmentedAddresses) {
    RSP& rsp = h.rsp();
    rsp.setSegment(6, 0x00100000);
    EXPECT_EQ(rsp.fromSegmented(0x06001230), 0x00101230u);
    EXPECT_EQ(rsp.fromSegmentedMasked(0x06001234), 0x00101230u);
    rsp.setSegment(0, 0x1000);
    EXPECT_EQ(rsp.fromSegmentedMasked(0x80201238), 0x00202238u & 0xFFFFF8u);
    h.state.extendedRdramAddressing = 1;
    EXPECT_EQ(rsp.fromSegmented(0x80201238), 0x80201238u);
    EXPECT_EQ(rsp.fromSegmentedMasked(0x80201238), 0x00201238u);
}

TEST_F(RspMatrixTest, ModelViewStackAbsorbsOverflowAndUnderflow) {
    RSP& rsp = h.rsp();
    const uint8_t push = g::f3dex2::MTX_PUSH | g::f3dex2::MTX_LOAD;
    for (int i = 0; i < 33; i++) {
        load(0x10000, translation(float(i), 0, 0), push);
    }
    EXPECT_EQ(rsp.modelViewStackSize, 32);
    EXPECT_EQ(rsp.modelView().m[3][0], 32.0f); // the 33rd push replaced the top
    EXPECT_EQ(rsp.modelViewStack[30].m[3][0], 29.0f);

    rsp.modelViewStackSize = 3;
    rsp.popMatrix(5);
    EXPECT_EQ(rsp.modelViewStackSize, 1);

    // Multiply applies the new matrix first: m x top.
    load(0x10000, testing::scaleMatrix(2, 2, 2), g::f3dex2::MTX_LOAD);
    load(0x10040, translation(1, 0, 0), g::f3dex2::MTX_MUL);
    EXPECT_EQ(rsp.modelView().m[0][0], 2.0f);
    EXPECT_EQ(rsp.modelView().m[3][0], 2.0f);
    EXPECT_EQ(rsp.modelViewPhysicalAddresses[0], 0x10040u);
    EXPECT_EQ(rsp.modelViewChanged, 1);
}

TEST_F(RspMatrixTest, ProjectionLoadsSplitOnlyCombinedMatrices) {
    RSP& rsp = h.rsp();
    const uint8_t projection = g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD;
    float4x4 persp = testing::perspectiveMatrix(1.0f, 4.0f / 3.0f, 10, 1000);
    load(0x10000, persp, projection);
    EXPECT_TRUE(isIdentity(rsp.viewStack[0]));
    EXPECT_EQ(rsp.projection(), rsp.viewProjection());

    float4x4 ortho = testing::orthographicMatrix(0, 320, 0, 240, -1, 1);
    load(0x10000, ortho, projection);
    EXPECT_TRUE(isIdentity(rsp.viewStack[0]));

    // A camera turned about y and moved back half a unit, times the lens: m[3][3] = 0.5.
    float4x4 camera = translation(0, 0, -0.5f);
    camera.m[0][0] = camera.m[2][2] = std::cos(0.5f);
    camera.m[0][2] = -std::sin(0.5f);
    camera.m[2][0] = std::sin(0.5f);
    load(0x10000, camera * persp, projection);
    EXPECT_NEAR(rsp.viewStack[0].m[3][2], -0.5f, 1e-3f);
    EXPECT_NEAR(rsp.viewStack[0].m[0][2], -std::sin(0.5f), 1e-3f);
    EXPECT_NEAR(rsp.projection().m[1][1], persp.m[1][1], 1e-3f);
    EXPECT_EQ(rsp.projectionChanged, 1);

    // Multiplying a translation into the projection changes the view part; the identity or a
    // perspective changes the projection part.
    load(0x10000, persp, projection);
    float4x4 lens = rsp.projection();
    load(0x10040, translation(0, 0, -50), g::f3dex2::MTX_PROJECTION);
    EXPECT_EQ(rsp.viewStack[0].m[3][2], -50.0f);
    EXPECT_EQ(rsp.projection(), lens);
    load(0x10080, float4x4::identity(), g::f3dex2::MTX_PROJECTION);
    EXPECT_EQ(rsp.viewStack[0].m[3][2], -50.0f);
    load(0x100C0, persp, g::f3dex2::MTX_PROJECTION);
    EXPECT_NE(rsp.projection(), lens);
}

TEST_F(RspMatrixTest, InsertMatrixWritesIntegerAndFractionHalves) {
    RSP& rsp = h.rsp();
    rsp.modelViewProj.m[0][0] = 5.25f;
    rsp.modelViewProj.m[0][1] = 7.5f;
    rsp.insertMatrix(0x0000, 0x00010002);
    EXPECT_EQ(rsp.modelViewProj.m[0][0], 1.25f);
    EXPECT_EQ(rsp.modelViewProj.m[0][1], 2.5f);
    EXPECT_EQ(rsp.modelViewProjForced, 1);
    rsp.insertMatrix(0x0020, 0x80000000);
    EXPECT_EQ(rsp.modelViewProj.m[0][0], 1.5f);
    EXPECT_EQ(rsp.modelViewProj.m[0][1], 2.0f);
    // -64 addresses the projection, -128 the model-view; past 63 nothing.
    rsp.insertMatrix(uint16_t(-64 + 8), 0x00030000);
    EXPECT_EQ(rsp.viewProjection().m[1][0], 3.0f);
    rsp.insertMatrix(uint16_t(-128 + 30), 0x00040009); // the low half would fall past the matrix
    EXPECT_EQ(rsp.modelView().m[3][3], 4.0f);
    float4x4 before = rsp.modelViewProj;
    rsp.insertMatrix(64, 0x00090009);
    EXPECT_EQ(rsp.modelViewProj, before);
}

TEST_F(RspMatrixTest, TransformGroupsAbsorbOverflowAndMarkDirty) {
    RSP& rsp = h.rsp();
    TransformGroup settings;
    settings.position = 1;
    rsp.setTransformGroup(7, true, false, settings);
    rsp.setTransformGroup(8, true, false, settings);
    EXPECT_EQ(rsp.modelViewGroupsSize, 3);
    EXPECT_EQ(rsp.modelViewGroups[2].id, 8u);
    rsp.modelViewGroupDirty = 0;
    rsp.popTransformGroups(5, false);
    EXPECT_EQ(rsp.modelViewGroupsSize, 1);
    EXPECT_EQ(rsp.modelViewGroupDirty, 1);
    rsp.setTransformGroup(9, false, true, settings);
    EXPECT_EQ(rsp.projectionGroupsSize, 1);
    EXPECT_EQ(rsp.projectionGroups[0].id, 9u);
}

} // namespace
} // namespace Prism
