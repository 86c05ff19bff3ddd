// Synthetic frames run through the interpreter and dumped as text, compared with the dumps
// checked in under golden/. Each test also checks the frame's key records against what the
// commands must produce, so a golden file is never merely whatever the code wrote.
//
// VESSIK_UPDATE_GOLDENS set: the files are written instead of compared (review the diff).
#include <gtest/gtest.h>

#include <cmath>

#include "prism/gbi_encoding.hpp"
#include "prism/render/fixed_point.hpp"
#include "prism/render/transform_math.hpp"
#include "support/golden.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;
using namespace g::geometry;

using testing::expectGolden;

// Data the frames share, at fixed addresses; lists start at 0x1000.
constexpr uint32_t kColorImage = 0x100000, kDepthImage = 0x140000;
constexpr uint32_t kViewport = 0x20000, kProjection = 0x20040, kModelView = 0x20080, kModelView2 = 0x200C0;
constexpr uint32_t kLight0 = 0x20100, kLight1 = 0x20110, kLookAtX = 0x20120, kLookAtY = 0x20130;
constexpr uint32_t kVertices = 0x21000;

void commonRecords(Harness& h) {
    h.memory.viewport(kViewport, 640, 480, 511, 640, 480, 511);
    h.memory.fixedMatrix(kProjection, testing::perspectiveMatrix(1.0f, 4.0f / 3.0f, 10.0f, 1000.0f));
    h.memory.fixedMatrix(kModelView, translationMatrix({0, 0, -200}));
    h.memory.fixedMatrix(kModelView2, translationMatrix({20, 10, 0}));
}

// A matrix as it reads back from the console's fixed point.
float4x4 fixedRound(const float4x4& m) {
    testing::GameMemory memory(64);
    memory.fixedMatrix(0, m);
    return matrixFromFixedPoint(memory.data());
}

TEST(GoldenWorkloadTest, LitAndTextureGeneratedVertices) {
    Harness h;
    commonRecords(h);
    h.memory.light(kLight0, 0xFF4020, 0, 127, 0);
    h.memory.light(kLight1, 0x202020, 0, 0, 0);
    h.memory.light(kLookAtX, 0, 127, 0, 0);
    h.memory.light(kLookAtY, 0, 0, 127, 0);
    // Normals in the colour bytes.
    h.memory.vertex(kVertices + 0, -50, -50, 0, 0, 0, 0x00007FFF);
    h.memory.vertex(kVertices + 16, 50, -50, 0, 0, 0, 0x00007FFF);
    h.memory.vertex(kVertices + 32, 50, 50, 0, 0, 0, 0x007F00FF);
    h.memory.vertex(kVertices + 48, -50, 50, 0, 0, 0, 0x7F0000FF);
    h.memory.vertex(kVertices + 64, 0, 0, 20, 32, 64, 0x00007FFF);
    h.memory.vertex(kVertices + 80, 10, 0, 20, 64, 64, 0x00007FFF);
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << g::command(g::rdp::SETZIMG, 0, kDepthImage)
         << e::scissor(0, 0, 0, 320 * 4, 240 * 4) << e::f3dex2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)
         << e::f3dex2::mtx(kProjection, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD)
         << e::f3dex2::mtx(kModelView, g::f3dex2::MTX_LOAD)
         << e::f3dex2::geometryMode(0, G_LIGHTING | G_TEXTURE_GEN | G_FOG | g::f3dex2::G_SHADE |
                                           g::f3dex2::G_SHADING_SMOOTH | g::f3dex2::G_ZBUFFER)
         << e::f3dex2::moveWord(g::moveword::FOG, 0, 0x0800F800) << e::f3dex2::light(0, kLight0)
         << e::f3dex2::light(1, kLight1) << e::f3dex2::moveWord(g::moveword::NUMLIGHT, 0, 1 * 24)
         << e::f3dex2::lookAt(0, kLookAtX) << e::f3dex2::lookAt(1, kLookAtY)
         << e::f3dex2::texture(0x07C0, 0x07C0, 0, 0, 1) << e::f3dex2::vtx(kVertices, 4, 0)
         << e::f3dex2::tri2(0, 1, 2, 0, 2, 3) << e::f3dex2::geometryMode(~(G_TEXTURE_GEN | G_LIGHTING), 0)
         << e::f3dex2::vtx(kVertices + 64, 2, 4) << e::f3dex2::tri1(4, 5, 0) << e::f3dex2::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    const Workload& w = h.workload();
    const DrawData& d = w.drawData;

    ASSERT_EQ(d.vertexCount(), 6u);
    ASSERT_EQ(d.lights.size(), 2u); // one directional light and the ambient one
    EXPECT_EQ(d.lights[0].posDir, (float3{0, 127, 0}));
    EXPECT_EQ(d.lights[0].col, (float3{1, 64 / 255.0f, 32 / 255.0f}));
    EXPECT_EQ(d.lights[1].col, (float3{32 / 255.0f, 32 / 255.0f, 32 / 255.0f}));
    ASSERT_EQ(d.lookAts.size(), 1u);
    EXPECT_EQ(d.lookAts[0].x, (float3{1, 0, 0}));
    EXPECT_EQ(d.lookAts[0].y, (float3{0, 1, 0}));
    ASSERT_EQ(d.fogs.size(), 1u);
    EXPECT_EQ(d.fogs[0].mul, 2048.0f);
    EXPECT_EQ(d.fogs[0].offset, -2048.0f);
    for (uint32_t v = 0; v < 4; v++) {
        EXPECT_EQ(d.lightCounts[v], 2u);
        EXPECT_EQ(d.lookAtIndices[v], 1u); // look-at record 0, not linear
        EXPECT_EQ(d.tc[2 * v], float(0x07C0));
        EXPECT_EQ(d.fogIndices[v], 1u);
    }
    for (uint32_t v = 4; v < 6; v++) {
        EXPECT_EQ(d.lightCounts[v], 0u);
        EXPECT_EQ(d.lookAtIndices[v], 0u);
    }
    EXPECT_EQ(d.tc[2 * 5], float(64 * 0x07C0 * 4.76837158203125e-07));
    EXPECT_EQ(d.faceIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 0}));
    ASSERT_EQ(d.viewports.size(), 2u);
    EXPECT_EQ(d.viewports[1].scale, (float3{160, 120, 511 / 1024.0f}));
    EXPECT_EQ(d.clipRatios[4 + 2], -2); // the F3DEX2 task reset
    ASSERT_EQ(w.fbPairCount, 1u);
    const FramebufferPair& pair = w.fbPairs[0];
    EXPECT_EQ(pair.colorAddress, kColorImage);
    EXPECT_EQ(pair.depthAddress, kDepthImage);
    ASSERT_EQ(pair.projectionCount, 1u);
    EXPECT_EQ(pair.projections[0].type, uint32_t(ProjectionPerspective));
    // The geometry change split the frame into two draws; the second is still being built.
    EXPECT_EQ(pair.projections[0].drawCallCount, 1u);
    EXPECT_EQ(pair.projections[0].drawCalls[0].triangleCount, 2);
    EXPECT_EQ(h.state.drawCall.triangleCount, 1);
    h.state.flushDraw();
    expectGolden("lit_texgen", w);
}

TEST(GoldenWorkloadTest, PushedAndPoppedMatrices) {
    Harness h;
    commonRecords(h);
    for (int i = 0; i < 3; i++) {
        h.memory.vertex(kVertices + 16 * i, int16_t(10 * i), int16_t(5 * i), 0, 0, 0, 0xFF8040FF);
    }
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::f3d::moveMem(g::f3d::MV_VIEWPORT, kViewport)
         << e::f3d::mtx(kProjection, g::f3d::MTX_PROJECTION | g::f3d::MTX_LOAD)
         << e::f3d::mtx(kModelView, g::f3d::MTX_LOAD) << e::f3d::vtx(kVertices, 3, 0) << e::f3d::tri1(0, 1, 2)
         << e::f3d::mtx(kModelView2, g::f3d::MTX_PUSH) << e::f3d::vtx(kVertices, 3, 3) << e::f3d::tri1(3, 4, 5)
         << e::f3d::popMatrix(0) << e::f3d::vtx(kVertices, 3, 6) << e::f3d::tri1(6, 7, 8) << e::f3d::endDl();
    h.runTask(GBIFamily::F3D, list);
    h.state.flushDraw();
    const Workload& w = h.workload();
    const DrawData& d = w.drawData;

    float4x4 modelView = fixedRound(translationMatrix({0, 0, -200}));
    float4x4 pushed = fixedRound(translationMatrix({20, 10, 0})) * modelView;
    ASSERT_EQ(d.worldTransforms.size(), 4u);
    EXPECT_EQ(d.worldTransforms[1], modelView);
    EXPECT_EQ(d.worldTransforms[2], pushed);
    EXPECT_EQ(d.worldTransforms[3], modelView); // popped back: written again
    EXPECT_EQ(d.worldPhysicalAddresses, (std::vector<uint32_t>{0, kModelView, kModelView2, kModelView}));
    EXPECT_EQ(d.worldFirstVertices, (std::vector<uint32_t>{0, 0, 3, 6}));
    EXPECT_EQ(std::vector<uint16_t>(d.worldIndices.begin(), d.worldIndices.end()),
              (std::vector<uint16_t>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(w.worldAddressMap.count(kModelView), 2u);
    EXPECT_EQ(w.worldAddressMap.count(kProjection), 1u);
    // The pushed transform moved its copy of vertex 1 to the right on screen.
    EXPECT_GT(d.posScreen[4].x, d.posScreen[1].x);
    EXPECT_EQ(d.posScreen[7], d.posScreen[1]);
    const Projection& projection = w.fbPairs[0].projections[0];
    ASSERT_EQ(projection.drawCallCount, 1u);
    EXPECT_EQ(projection.drawCalls[0].triangleCount, 3);
    EXPECT_EQ(projection.drawCalls[0].minWorldIndex, 1u);
    EXPECT_EQ(projection.drawCalls[0].maxWorldIndex, 3u);
    EXPECT_EQ(h.rsp().modelViewStackSize, 1);
    expectGolden("matrix_stack", w);
}

TEST(GoldenWorkloadTest, Culling) {
    Harness h;
    commonRecords(h);
    // Vertices 0..2 wind one way on screen, 3..5 the other.
    const int16_t xy[6][2] = {{-40, -40}, {40, -40}, {-40, 40}, {0, -40}, {-40, 40}, {40, 40}};
    for (int i = 0; i < 6; i++) {
        h.memory.vertex(kVertices + 16 * i, xy[i][0], xy[i][1], 0);
    }
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage)
         << e::f3dex2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)
         << e::f3dex2::mtx(kProjection, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD)
         << e::f3dex2::mtx(kModelView, g::f3dex2::MTX_LOAD) << e::f3dex2::vtx(kVertices, 6, 0)
         << e::f3dex2::geometryMode(~0u, g::f3dex2::G_CULL_BACK) << e::f3dex2::tri2(0, 1, 2, 3, 4, 5)
         << e::f3dex2::geometryMode(~g::f3dex2::G_CULL_BOTH, g::f3dex2::G_CULL_FRONT)
         << e::f3dex2::tri2(0, 1, 2, 3, 4, 5) << e::f3dex2::geometryMode(~0u, g::f3dex2::G_CULL_BOTH)
         << e::f3dex2::tri2(0, 1, 2, 3, 4, 5) << e::f3dex2::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    h.state.flushDraw();
    const Workload& w = h.workload();
    const DrawData& d = w.drawData;

    // Back culling keeps both in order; front culling reverses both; culling both drops both.
    EXPECT_EQ(d.faceIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 2, 1, 0, 5, 4, 3}));
    const Projection& projection = w.fbPairs[0].projections[0];
    ASSERT_EQ(projection.drawCallCount, 2u);
    EXPECT_EQ(projection.drawCalls[0].geometryMode & 0x600u, 0x400u);
    EXPECT_EQ(projection.drawCalls[1].geometryMode & 0x600u, 0x200u);
    EXPECT_EQ(projection.drawCalls[0].cullBothMask, 0x600u);
    // Only the triangle facing the screen under each mode counts for the drawn area; both span
    // vertex 0 to vertex 1 across.
    const FixedPointRect& drawn = w.fbPairs[0].drawColorRect;
    float left = d.posScreen[0].x, right = d.posScreen[1].x;
    EXPECT_EQ(drawn.ulx, int32_t(left * 4));
    EXPECT_EQ(drawn.lrx, int32_t(std::ceil(right)) * 4);
    expectGolden("culling", w);
}

TEST(GoldenWorkloadTest, WallDoubleSiding) {
    Harness h;
    commonRecords(h);
    // A wall in the x-y plane facing +z, and its partner 4 units behind facing -z, both 200
    // units in front of the camera.
    const int16_t p[6][3] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {0, 40, -4}, {40, 0, -4}, {0, 0, -4}};
    for (int i = 0; i < 6; i++) {
        h.memory.vertex(kVertices + 16 * i, p[i][0], p[i][1], p[i][2]);
    }
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage)
         << e::f3dex2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)
         << e::f3dex2::mtx(kProjection, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD)
         << e::f3dex2::mtx(kModelView, g::f3dex2::MTX_LOAD) << e::f3dex2::vtx(kVertices, 6, 0)
         << e::f3dex2::geometryMode(~0u, g::f3dex2::G_CULL_BACK) << e::f3dex2::tri1(0, 1, 2)
         << e::f3dex2::tri1(3, 4, 5) << e::f3dex2::endDl();
    h.beginTask(GBIFamily::F3DEX2);
    h.rsp().setWallMode(1);
    h.run(list.start());
    h.state.flushDraw();
    const Workload& w = h.workload();
    // The first wall's reversed copy (2, 1, 0) collapsed to (2, 2, 2) when its partner came.
    EXPECT_EQ(w.drawData.faceIndices, (std::vector<uint32_t>{0, 1, 2, 2, 2, 2, 3, 4, 5}));
    const Projection& projection = w.fbPairs[0].projections[0];
    ASSERT_EQ(projection.drawCallCount, 1u);
    EXPECT_EQ(projection.drawCalls[0].triangleCount, 3);
    expectGolden("walls", w);
}

TEST(GoldenWorkloadTest, AModifiedVertexIsCloned) {
    Harness h;
    commonRecords(h);
    for (int i = 0; i < 3; i++) {
        h.memory.vertex(kVertices + 16 * i, int16_t(20 * i), int16_t(10 * (i % 2)), 0, int16_t(32 * i), 0,
                        0x808080FF);
    }
    ListWriter list(h.memory, 0x1000);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::f3d::moveMem(g::f3d::MV_VIEWPORT, kViewport)
         << e::f3d::mtx(kProjection, g::f3d::MTX_PROJECTION | g::f3d::MTX_LOAD)
         << e::f3d::mtx(kModelView, g::f3d::MTX_LOAD) << e::f3d::texture(0x8000, 0x8000, 0, 0, 1)
         << e::f3dex::vtx(kVertices, 3, 0) << e::f3dex::tri1(0, 1, 2)
         << e::f3dex::modifyVertex(g::f3dex::MODIFYVTX, 1, 0x10, 0x11223344)
         << e::f3dex::modifyVertex(g::f3dex::MODIFYVTX, 1, 0x18, 0x01000080)
         << e::f3dex::modifyVertex(g::f3dex::MODIFYVTX, 2, 0x14, 0x00400040) << e::f3dex::tri1(0, 1, 2)
         << e::f3d::endDl();
    h.runTask(GBIFamily::F3DEX, list);
    h.state.flushDraw();
    const Workload& w = h.workload();
    const DrawData& d = w.drawData;
    ASSERT_EQ(d.vertexCount(), 5u); // both modified slots were in use: two copies
    EXPECT_EQ(d.faceIndices, (std::vector<uint32_t>{0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(d.colNorm.begin() + 4, d.colNorm.begin() + 8),
              (std::vector<uint8_t>{0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(d.colNorm.begin() + 12, d.colNorm.begin() + 16),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(d.posScreen[3].x, 64.0f);
    EXPECT_EQ(d.posScreen[3].y, 32.0f);
    EXPECT_EQ(d.tc[2 * 4], 2.0f);
    EXPECT_EQ(d.tc[2 * 2], float(64 * 0x8000 * 4.76837158203125e-07)); // the original keeps its own
    EXPECT_EQ(d.modifyPos, (std::vector<uint32_t>{6, 0x01000080}));
    expectGolden("modify_vertex", w);
}

} // namespace
} // namespace Prism
