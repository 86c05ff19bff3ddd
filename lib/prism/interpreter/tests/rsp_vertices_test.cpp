#include <gtest/gtest.h>

#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;
using namespace g::geometry;

constexpr uint32_t kVertices = 0x20000;
constexpr uint32_t kMatrices = 0x30000;

class RspVertexTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.beginTask(GBIFamily::F3DEX2);
        h.memory.fixedMatrix(kMatrices, testing::orthographicMatrix(0, 320, 0, 240, -100, 100));
        h.rsp().matrix(kMatrices, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD);
        loadModelView(float4x4::identity());
        h.memory.viewport(0x8000, 640, 480, 511, 640, 480, 511);
        h.rsp().setViewport(0x8000);
        for (int i = 0; i < 64; i++) {
            h.memory.vertex(kVertices + 16 * i, int16_t(i), int16_t(2 * i), -int16_t(i), 32, 64, 0x10203040 + i);
        }
    }
    void loadModelView(const float4x4& m) {
        h.memory.fixedMatrix(kMatrices + 0x40, m);
        h.rsp().matrix(kMatrices + 0x40, g::f3dex2::MTX_LOAD);
    }
    DrawData& data() { return h.workload().drawData; }
    Harness h;
};

TEST_F(RspVertexTest, LoadsPastTheLastSlotAreRefusedWhole) {
    h.rsp().loadVertices(kVertices, 32, 224);
    EXPECT_EQ(data().vertexCount(), 32u);
    EXPECT_EQ(h.rsp().vertexIndices[255], 31u);
    h.rsp().loadVertices(kVertices, 33, 224);
    h.rsp().loadVertices(kVertices, 1, 256);
    EXPECT_EQ(data().vertexCount(), 32u);
}

TEST_F(RspVertexTest, PerVertexArraysAndTheirShare) {
    RSP& rsp = h.rsp();
    rsp.loadVertices(kVertices + 16, 2, 0);
    rsp.loadVertices(kVertices + 48, 2, 2);
    DrawData& d = data();
    ASSERT_EQ(d.vertexCount(), 4u);
    EXPECT_EQ(d.worldTransforms.size(), 2u); // the default and one shared by both loads
    EXPECT_EQ(d.worldIndices[0], d.worldIndices[3]);
    EXPECT_EQ(d.worldFirstVertices[1], 0u);
    EXPECT_EQ(d.pos[3 * 1 + 0], 2.0f);
    EXPECT_EQ(d.pos[3 * 1 + 1], 4.0f);
    EXPECT_EQ(d.pos[3 * 1 + 2], -2.0f);
    EXPECT_EQ(d.colNorm[4 * 1 + 0], 0x10);
    EXPECT_EQ(d.colNorm[4 * 1 + 3], 0x42);
    EXPECT_EQ(d.viewProjIndices[0], 1u);
    EXPECT_EQ(d.fogIndices[0], 0u);
    EXPECT_EQ(d.vel, std::vector<float>(12, 0.0f));

    // The orthographic projection maps x 0..320 to -1..1; the viewport back to 0..320.
    float4 screen = d.posScreen[1];
    EXPECT_NEAR(screen.x, 2.0f, 0.05f);
    EXPECT_NEAR(screen.y, 240.0f - 4.0f, 0.05f);

    loadModelView(translationMatrix({10, 0, 0}));
    rsp.loadVertices(kVertices, 1, 4);
    EXPECT_EQ(d.worldTransforms.size(), 3u);
    EXPECT_NE(d.worldIndices[4], d.worldIndices[3]);
    EXPECT_EQ(d.worldFirstVertices[2], 4u);
    EXPECT_EQ(d.worldTransforms[2].m[3][0], 10.0f);
}

TEST_F(RspVertexTest, AForcedMatrixGivesTheWorldThroughTheInverseProjection) {
    RSP& rsp = h.rsp();
    rsp.loadVertices(kVertices, 1, 0);
    float4x4 world = translationMatrix({5, 6, 7});
    h.memory.fixedMatrix(0x9000, world * rsp.viewProjection());
    rsp.forceMatrix(0x9000);
    rsp.loadVertices(kVertices, 1, 1);
    rsp.loadVertices(kVertices, 1, 2);
    DrawData& d = data();
    ASSERT_EQ(d.worldTransforms.size(), 3u);
    EXPECT_NEAR(d.worldTransforms[2].m[3][0], 5.0f, 0.05f);
    EXPECT_NEAR(d.worldTransforms[2].m[3][2], 7.0f, 0.05f);
    EXPECT_EQ(d.worldIndices[2], 2u);
}

TEST_F(RspVertexTest, LightsFogAndLookAtRecordsAreWrittenOncePerChange) {
    RSP& rsp = h.rsp();
    rsp.modifyGeometryMode(~0u, G_LIGHTING | G_FOG);
    h.memory.light(0x8100, 0xFF0000, 0, 127, 0);
    h.memory.light(0x8110, 0x00FF00, 127, 0, 0);
    h.memory.light(0x8120, 0x202020, 0, 0, 0);
    rsp.setLight(0, 0x8100);
    rsp.setLight(1, 0x8110);
    rsp.setLight(2, 0x8120);
    rsp.setLightCount(2);
    rsp.setFog(1000, -200);
    rsp.loadVertices(kVertices, 2, 0);
    rsp.loadVertices(kVertices, 2, 2);
    DrawData& d = data();
    ASSERT_EQ(d.lights.size(), 3u); // two directional lights and the ambient one
    EXPECT_EQ(d.lights[0].posDir, (float3{0, 127, 0}));
    EXPECT_EQ(d.lights[0].col, (float3{1, 0, 0}));
    EXPECT_EQ(d.lightIndices[3], 0u);
    EXPECT_EQ(d.lightCounts[3], 3u);
    ASSERT_EQ(d.fogs.size(), 1u);
    EXPECT_EQ(d.fogs[0].mul, 1000.0f);
    EXPECT_EQ(d.fogIndices[3], 1u);
    EXPECT_TRUE(d.lookAts.empty());

    // Texture generation: texcoords hold the scales; a linear look-at record 0 gives code 3.
    rsp.setTexture(0, 0, 1, 0x8000, 0x4000);
    rsp.modifyGeometryMode(~0u, G_TEXTURE_GEN | G_TEXTURE_GEN_LINEAR);
    rsp.loadVertices(kVertices, 1, 4);
    EXPECT_EQ(d.lookAtIndices[4], 3u);
    EXPECT_EQ(d.tc[8], float(0x8000));
    EXPECT_EQ(d.lookAts.size(), 1u);

    // Lighting off: no light index or count, even with lights set.
    rsp.modifyGeometryMode(~G_LIGHTING, 0);
    rsp.loadVertices(kVertices, 1, 5);
    EXPECT_EQ(d.lightIndices[5], 0u);
    EXPECT_EQ(d.lightCounts[5], 0u);
    EXPECT_EQ(d.lookAtIndices[5], 0u);
}

TEST_F(RspVertexTest, TextureCoordinatesAreScaled) {
    h.rsp().setTexture(0, 0, 1, 0xFFFF, 0x8000);
    h.rsp().loadVertices(kVertices, 1, 0);
    EXPECT_EQ(data().tc[0], float(32.0 * 65535 * 4.76837158203125e-07));
    EXPECT_NEAR(data().tc[0], 0.999984741f, 1e-7f);
    EXPECT_EQ(data().tc[1], 1.0f);
}

TEST_F(RspVertexTest, ModifyingAUsedVertexChangesACopy) {
    RSP& rsp = h.rsp();
    h.rdp().setColorImage(0, 2, 320, 0x100000);
    rsp.loadVertices(kVertices, 3, 0);
    rsp.drawTriangle(0, 1, 2);
    rsp.modifyVertex(1, 0x10, 0xAABBCCDD);
    DrawData& d = data();
    ASSERT_EQ(d.vertexCount(), 4u);
    EXPECT_EQ(d.faceIndices[1], 1u);
    EXPECT_EQ(d.colNorm[4 * 1], 0x10); // the triangle's vertex is untouched
    EXPECT_EQ(rsp.vertexIndices[1], 3u);
    EXPECT_EQ(d.colNorm[4 * 3], 0xAA);
    EXPECT_EQ(d.pos[3 * 3], d.pos[3 * 1]);

    rsp.modifyVertex(1, 0x14, 0x00200040); // a second change of the copy, still unused
    EXPECT_EQ(d.vertexCount(), 4u);
    EXPECT_EQ(d.tc[6], 1.0f);
    EXPECT_EQ(d.tc[7], 2.0f);
    rsp.modifyVertex(1, 0x18, 0x00280050);
    rsp.modifyVertex(1, 0x1C, 0x00018000);
    EXPECT_EQ(d.posScreen[3].x, 10.0f);
    EXPECT_EQ(d.posScreen[3].y, 20.0f);
    EXPECT_EQ(d.posScreen[3].z, 1.5f);
    EXPECT_EQ(d.modifyPos, (std::vector<uint32_t>{6, 0x00280050, 7, 0x00018000}));
    rsp.modifyVertex(300, 0x10, 0);
    EXPECT_EQ(d.vertexCount(), 4u);
}

TEST_F(RspVertexTest, FloatBuffersReplacePositionsAndReadZerosOutsideThem) {
    RSP& rsp = h.rsp();
    const uint32_t floats = 0x40000;
    for (int i = 0; i < 6; i++) {
        h.memory.floatAt(floats + 4 * i, 100.0f + float(i));
    }
    rsp.setVertexFloatBuffer(true, 0, kVertices + 16, floats);
    rsp.setVertexFloatBuffer(true, 3, kVertices, floats); // no buffer 3: ignored
    rsp.loadVertices(kVertices + 16, 2, 0); // the buffer's first two vertices
    rsp.loadVertices(kVertices, 1, 2);      // one before the buffer's base
    DrawData& d = data();
    EXPECT_EQ(std::vector<float>(d.pos.begin(), d.pos.begin() + 6),
              (std::vector<float>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(std::vector<float>(d.pos.begin() + 6, d.pos.end()), (std::vector<float>{0, 0, 0}));

    // A buffer that runs past game memory reads zeros there.
    rsp.setVertexFloatBuffer(true, 0, kVertices, h.memory.size() - 8);
    rsp.loadVertices(kVertices, 1, 3);
    EXPECT_EQ(d.pos[11], 0.0f);
}

TEST_F(RspVertexTest, VerticesWithPreviousPositionsCarryTheirVelocity) {
    const uint32_t records = 0x50000;
    h.memory.vertex(records, 10, 20, 30);
    h.memory.half(records + 16, 7);
    h.memory.half(records + 18, 25);
    h.memory.half(records + 20, 30);
    h.rsp().loadVerticesWithPrevious(records, 1, 0);
    EXPECT_EQ(data().vel, (std::vector<float>{3, -5, 0}));
    EXPECT_EQ(data().tcVel.size(), 2u);
}

} // namespace
} // namespace Prism
