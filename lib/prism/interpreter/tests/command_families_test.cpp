// The RSP commands of every family, one case per command form: each runs a small list in a fresh
// task after a common scene (16 vertices in slots 0 to 15, identity matrices, a colour image) and
// checks the RSP state or workload records its fields must reach.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
namespace g = gbi;
namespace e = gbi::encode;
using g::Command;

constexpr uint32_t kVertices = 0x20000; // 16 standard vertices
constexpr uint32_t kIdentity = 0x30000;
constexpr uint32_t kMatrix = 0x30040;    // translation (1, 2, 3)
constexpr uint32_t kViewport = 0x30080;  // scale (160, 120, 0.5) translate (160, 120, 0.5)
constexpr uint32_t kLight = 0x300A0;     // colour 0x804020, direction (0, 127, 0)
constexpr uint32_t kLookAt = 0x300C0;    // direction (0, 0, 9)
constexpr uint32_t kColors = 0x30100;    // the F3DPD colour table
constexpr uint32_t kPdVertices = 0x30200;
constexpr uint32_t kList = 0x10000;
constexpr uint32_t kBranch = 0x18000;

struct Case {
    GBIFamily family;
    const char* name;
    std::vector<Command> list;
    std::function<void(Harness&)> check;
};

uint8_t endOf(GBIFamily family) {
    switch (family) {
    case GBIFamily::F3DEX2:
    case GBIFamily::F3DZEX2:
    case GBIFamily::L3DEX2:
    case GBIFamily::S2DEX2: return g::f3dex2::ENDDL;
    default: return g::f3d::ENDDL;
    }
}

void run(const Case& c) {
    SCOPED_TRACE(c.name);
    Harness h;
    for (int i = 0; i < 16; i++) {
        h.memory.vertex(kVertices + 16 * i, int16_t(10 * i), int16_t(3 * i), 0, int16_t(32 * i), 0, 0x01020300 + i);
    }
    h.memory.fixedMatrix(kIdentity, float4x4::identity());
    h.memory.fixedMatrix(kMatrix, translationMatrix({1, 2, 3}));
    h.memory.viewport(kViewport, 640, 480, 512, 640, 480, 512);
    h.memory.light(kLight, 0x804020, 0, 127, 0);
    h.memory.light(kLookAt, 0, 0, 0, 9);
    h.memory.word(kColors + 8, 0xA1B2C3D4);
    h.memory.half(kPdVertices, 7);
    h.memory.byte(kPdVertices + 7, 8);
    h.memory.command(kBranch, g::command(endOf(c.family)));
    h.beginTask(c.family);
    RSP& rsp = h.rsp();
    rsp.matrix(kIdentity, uint8_t(rsp.projectionFlag | rsp.loadFlag));
    rsp.matrix(kIdentity, uint8_t(rsp.loadFlag));
    h.rdp().setColorImage(0, 2, 320, 0x100000);
    rsp.loadVertices(kVertices, 16, 0);
    testing::ListWriter list(h.memory, kList);
    for (const Command& command : c.list) {
        list << command;
    }
    list << g::command(endOf(c.family));
    h.run(kList);
    c.check(h);
}

std::vector<uint32_t> faces(Harness& h) { return h.workload().drawData.faceIndices; }
using F = std::vector<uint32_t>;

TEST(CommandFamiliesTest, F3D) {
    const Case cases[] = {
        {GBIFamily::F3D, "G_MTX push multiply", {e::f3d::mtx(kMatrix, g::f3d::MTX_PUSH)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().modelViewStackSize, 2);
             EXPECT_EQ(h.rsp().modelView().m[3][1], 2.0f);
         }},
        {GBIFamily::F3D, "G_MTX projection load",
         {e::f3d::mtx(kMatrix, g::f3d::MTX_PROJECTION | g::f3d::MTX_LOAD)},
         [](Harness& h) { EXPECT_EQ(h.rsp().viewProjection().m[3][2], 3.0f); }},
        {GBIFamily::F3D, "G_VTX", {e::f3d::vtx(kVertices + 32, 3, 5)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().vertexIndices[5], 16u);
             EXPECT_EQ(h.rsp().vertexIndices[7], 18u);
             EXPECT_EQ(h.workload().drawData.pos[3 * 16], 20.0f);
         }},
        {GBIFamily::F3D, "G_TRI1", {e::f3d::tri1(3, 4, 5)}, [](Harness& h) { EXPECT_EQ(faces(h), (F{3, 4, 5})); }},
        {GBIFamily::F3D, "0xB5 two triangles", {e::f3d::quad(1, 2, 3, 4)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 1, 3, 4})); }},
        {GBIFamily::F3D, "G_POPMTX of the projection stack",
         {e::f3d::mtx(kMatrix, g::f3d::MTX_PUSH), e::f3d::popMatrix(1)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewStackSize, 2); }},
        {GBIFamily::F3D, "G_POPMTX", {e::f3d::mtx(kMatrix, g::f3d::MTX_PUSH), e::f3d::popMatrix(0)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewStackSize, 1); }},
        {GBIFamily::F3D, "G_MOVEMEM viewport", {e::f3d::moveMem(g::f3d::MV_VIEWPORT, kViewport)},
         [](Harness& h) { EXPECT_EQ(h.rsp().viewport().scale, (float3{160, 120, 0.5f})); }},
        {GBIFamily::F3D, "G_MOVEMEM look-at",
         {e::f3d::moveMem(g::f3d::MV_LOOKATY, kLookAt), e::f3d::moveMem(g::f3d::MV_LOOKATX, kLight)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().lookAtY, (float3{0, 0, 1}));
             EXPECT_EQ(h.rsp().lookAtX, (float3{0, 1, 0}));
         }},
        {GBIFamily::F3D, "G_MOVEMEM light 7", {e::f3d::moveMem(0x94, kLight)},
         [](Harness& h) { EXPECT_EQ(std::memcmp(h.rsp().rawLights[7], h.memory.data() + kLight, 16), 0); }},
        {GBIFamily::F3D, "G_MOVEMEM forced matrix skips three commands",
         {e::f3d::moveMem(g::f3d::MV_MATRIX_1, kMatrix), e::f3d::tri1(0, 1, 2), e::f3d::tri1(0, 1, 2),
          e::f3d::tri1(0, 1, 2), e::f3d::tri1(6, 7, 8)},
         [](Harness& h) {
             EXPECT_EQ(faces(h), (F{6, 7, 8}));
             EXPECT_EQ(h.rsp().modelViewProj.m[3][0], 1.0f);
         }},
        {GBIFamily::F3D, "G_MOVEWORD light count", {e::f3d::moveWord(g::moveword::NUMLIGHT, 0, 0x80000000 + 32 * 3)},
         [](Harness& h) { EXPECT_EQ(h.rsp().lightNumber, 2u); }},
        {GBIFamily::F3D, "G_MOVEWORD clip ratio", {e::f3d::moveWord(g::moveword::CLIP, 0x0C, 0x0000FFFE)},
         [](Harness& h) { EXPECT_EQ(h.rsp().clipRatio[1], -2); }},
        {GBIFamily::F3D, "G_MOVEWORD segment", {e::f3d::segment(9, 0x00123000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().segments[9], 0x00123000u); }},
        {GBIFamily::F3D, "G_MOVEWORD fog", {e::f3d::moveWord(g::moveword::FOG, 0, 0x0100FF00)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().fogMul, 256.0f);
             EXPECT_EQ(h.rsp().fogOffset, -256.0f);
         }},
        {GBIFamily::F3D, "G_MOVEWORD light colour", {e::f3d::moveWord(g::moveword::LIGHTCOL, 0x40, 0xFF000000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().rawLights[2][3], 0xFF); }},
        {GBIFamily::F3D, "G_MOVEWORD points modifies a vertex", {e::f3d::moveWord(g::moveword::POINTS, 2 * 40 + 0x10, 0x11223344)},
         [](Harness& h) { EXPECT_EQ(h.workload().drawData.colNorm[4 * 2], 0x11); }},
        {GBIFamily::F3D, "G_MOVEWORD matrix does nothing here", {e::f3d::moveWord(g::moveword::MATRIX, 0, 0x00050005)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewProjForced, 0); }},
        {GBIFamily::F3D, "geometry mode", {e::f3d::setGeometryMode(0x00023000), e::f3d::clearGeometryMode(0x1000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().geometryMode(), 0x00822000u); }},
        {GBIFamily::F3D, "G_SETOTHERMODE_H", {e::f3d::otherMode(g::f3d::SETOTHERMODE_H, 20, 2, 0x00300000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().otherMode().high, 0x00380CFFu); }},
        {GBIFamily::F3D, "G_SETOTHERMODE_L", {e::f3d::otherMode(g::f3d::SETOTHERMODE_L, 3, 1, 0x8)},
         [](Harness& h) { EXPECT_EQ(h.rdp().otherModeL, 0x8u); }},
        {GBIFamily::F3D, "G_TEXTURE", {e::f3d::texture(0x8000, 0x4000, 2, 3, 1)},
         [](Harness& h) {
             RSP& r = h.rsp();
             EXPECT_EQ((std::vector<int>{r.textureTile, r.textureLevels, r.textureOn, r.textureScaleS, r.textureScaleT}),
                       (std::vector<int>{3, 3, 1, 0x8000, 0x4000}));
         }},
        {GBIFamily::F3D, "segmented images",
         {e::f3d::segment(4, 0x200000), e::image(g::rdp::SETCIMG, 0, 3, 640, 0x04000000),
          e::image(g::rdp::SETTIMG, 2, 1, 64, 0x04001000), g::command(g::rdp::SETZIMG, 0, 0x04002000)},
         [](Harness& h) {
             EXPECT_EQ(h.rdp().colorImage, (ColorImage{0x200000, 0, 3, 640}));
             EXPECT_EQ(h.rdp().textureImage.address, 0x201000u);
             EXPECT_EQ(h.rdp().depthImageAddress, 0x202000u);
         }},
        {GBIFamily::F3D, "halves", {g::command(g::f3d::RDPHALF_1, 0, 5), g::command(g::f3d::RDPHALF_2, 0, 6)},
         [](Harness& h) { EXPECT_EQ(h.state.rdpHalf1 * 10 + h.state.rdpHalf2, 56u); }},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(CommandFamiliesTest, F3DEX) {
    const Case cases[] = {
        {GBIFamily::F3DEX, "G_VTX", {e::f3dex::vtx(kVertices, 2, 40)},
         [](Harness& h) { EXPECT_EQ(h.rsp().vertexIndices[41], 17u); }},
        {GBIFamily::F3DEX, "G_TRI1", {e::f3dex::tri1(9, 10, 11)}, [](Harness& h) { EXPECT_EQ(faces(h), (F{9, 10, 11})); }},
        {GBIFamily::F3DEX, "G_TRI2", {e::f3dex::tri2(1, 2, 3, 4, 5, 6)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 4, 5, 6})); }},
        {GBIFamily::F3DEX, "G_QUAD", {e::f3dex::quad(1, 2, 3, 4)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 1, 3, 4})); }},
        {GBIFamily::F3DEX, "G_MODIFYVTX", {e::f3dex::modifyVertex(g::f3dex::MODIFYVTX, 3, 0x10, 0xCAFEBABE)},
         [](Harness& h) { EXPECT_EQ(h.workload().drawData.colNorm[4 * 3], 0xCA); }},
        {GBIFamily::F3DEX, "G_BRANCH_Z taken",
         {g::command(g::f3d::RDPHALF_1, 0, kBranch), e::f3dex::branchZ(g::f3dex::BRANCH_Z, 1, 0xFFFFFFFF),
          e::f3dex::tri1(0, 1, 2)},
         [](Harness& h) {
             EXPECT_TRUE(faces(h).empty());
             EXPECT_EQ(h.state.callHistory[1].to, kBranch);
         }},
        {GBIFamily::F3DEX, "G_BRANCH_Z not taken",
         {g::command(g::f3d::RDPHALF_1, 0, kBranch), e::f3dex::branchZ(g::f3dex::BRANCH_Z, 1, 0),
          e::f3dex::tri1(0, 1, 2)},
         [](Harness& h) { EXPECT_EQ(faces(h).size(), 3u); }},
        {GBIFamily::F3DEX, "G_CULLDL and 0x09 do nothing", {g::command(0xBE, 0, 1), g::command(0x09, 0, 1)},
         [](Harness& h) { EXPECT_EQ(h.workload().drawData.vertexCount(), 16u); }},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(CommandFamiliesTest, F3DEX2) {
    const Case cases[] = {
        {GBIFamily::F3DEX2, "G_VTX", {e::f3dex2::vtx(kVertices, 4, 60)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().vertexIndices[60], 16u);
             EXPECT_EQ(h.rsp().vertexIndices[63], 19u);
         }},
        {GBIFamily::F3DEX2, "G_TRI1", {e::f3dex2::tri1(7, 8, 9)}, [](Harness& h) { EXPECT_EQ(faces(h), (F{7, 8, 9})); }},
        {GBIFamily::F3DEX2, "G_TRI2", {e::f3dex2::tri2(1, 2, 3, 4, 5, 6)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 4, 5, 6})); }},
        {GBIFamily::F3DEX2, "G_QUAD", {e::f3dex2::quad(1, 2, 3, 4)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 1, 3, 4})); }},
        {GBIFamily::F3DEX2, "G_MODIFYVTX", {e::f3dex::modifyVertex(g::f3dex2::MODIFYVTX, 2, 0x14, 0x00400020)},
         [](Harness& h) {
             EXPECT_EQ(h.workload().drawData.tc[4], 2.0f);
             EXPECT_EQ(h.workload().drawData.tc[5], 1.0f);
         }},
        {GBIFamily::F3DEX2, "G_MTX with its push bit stored set means no push",
         {e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_LOAD)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().modelViewStackSize, 1);
             EXPECT_EQ(h.rsp().modelView().m[3][0], 1.0f);
         }},
        {GBIFamily::F3DEX2, "G_MTX push", {e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_PUSH)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewStackSize, 2); }},
        {GBIFamily::F3DEX2, "G_POPMTX by bytes",
         {e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_PUSH), e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_PUSH),
          e::f3dex2::popMatrix(2)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewStackSize, 1); }},
        {GBIFamily::F3DEX2, "G_GEOMETRYMODE", {e::f3dex2::geometryMode(~0x00800000u, 0x00000405)},
         [](Harness& h) { EXPECT_EQ(h.rsp().geometryMode(), 0x405u); }},
        {GBIFamily::F3DEX2, "G_SETOTHERMODE_H", {e::f3dex2::otherMode(g::f3dex2::SETOTHERMODE_H, 20, 2, 0x00300000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().otherMode().high, 0x00380CFFu); }},
        {GBIFamily::F3DEX2, "G_SETOTHERMODE_L", {e::f3dex2::otherMode(g::f3dex2::SETOTHERMODE_L, 0, 32, 0x00552078)},
         [](Harness& h) { EXPECT_EQ(h.rdp().otherModeL, 0x00552078u); }},
        {GBIFamily::F3DEX2, "G_RDPSETOTHERMODE", {e::f3dex2::rdpSetOtherMode(0xEF0A00, 0x0F0A4000)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().otherMode().high, 0x00EF0A00u);
             EXPECT_EQ(h.rdp().otherModeL, 0x0F0A4000u);
         }},
        {GBIFamily::F3DEX2, "G_TEXTURE", {e::f3dex2::texture(0xFFFF, 0x1000, 0, 1, 1)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().textureOn, 1);
             EXPECT_EQ(h.rsp().textureTile, 1);
             EXPECT_EQ(h.rsp().textureScaleS, 0xFFFF);
         }},
        {GBIFamily::F3DEX2, "G_MOVEMEM viewport", {e::f3dex2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)},
         [](Harness& h) { EXPECT_EQ(h.rsp().viewport().translate, (float3{160, 120, 0.5f})); }},
        {GBIFamily::F3DEX2, "G_MOVEMEM light and look-at",
         {e::f3dex2::light(3, kLight), e::f3dex2::lookAt(1, kLookAt), e::f3dex2::lookAt(0, kLight)},
         [](Harness& h) {
             EXPECT_EQ(std::memcmp(h.rsp().rawLights[3], h.memory.data() + kLight, 16), 0);
             EXPECT_EQ(h.rsp().lookAtY, (float3{0, 0, 1}));
             EXPECT_EQ(h.rsp().lookAtX, (float3{0, 1, 0}));
         }},
        {GBIFamily::F3DEX2, "G_MOVEMEM matrix", {e::f3dex2::moveMem(g::f3dex2::MV_MATRIX, 0, kMatrix)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().modelViewProj.m[3][2], 3.0f);
             EXPECT_EQ(h.rsp().modelViewProjForced, 1);
         }},
        {GBIFamily::F3DEX2, "G_MOVEWORD matrix", {e::f3dex2::moveWord(g::moveword::MATRIX, 0x8, 0x00070000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewProj.m[1][0], 7.0f); }},
        {GBIFamily::F3DEX2, "G_MOVEWORD light count", {e::f3dex2::moveWord(g::moveword::NUMLIGHT, 0, 3 * 24)},
         [](Harness& h) { EXPECT_EQ(h.rsp().lightNumber, 3u); }},
        {GBIFamily::F3DEX2, "G_MOVEWORD clip ratio", {e::f3dex2::moveWord(g::moveword::CLIP, 0x1C, 0x00000007)},
         [](Harness& h) { EXPECT_EQ(h.rsp().clipRatio[3], 7); }},
        {GBIFamily::F3DEX2, "G_MOVEWORD segment", {e::f3dex2::segment(15, 0x00456000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().segments[15], 0x00456000u); }},
        {GBIFamily::F3DEX2, "G_MOVEWORD light colour", {e::f3dex2::moveWord(g::moveword::LIGHTCOL, 2 * 24, 0x11223300)},
         [](Harness& h) { EXPECT_EQ(h.rsp().rawLights[2][3], 0x11); }},
        {GBIFamily::F3DEX2, "G_MOVEWORD force matrix",
         {e::f3dex2::moveMem(g::f3dex2::MV_MATRIX, 0, kMatrix), e::f3dex2::moveWord(g::moveword::FORCEMTX, 0, 0)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewChanged, 1); }},
        {GBIFamily::F3DEX2, "0xD5 needs the H variant",
         {e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_LOAD), g::command(g::f3dex2::SPECIAL_H, 1)},
         [](Harness& h) { EXPECT_EQ(h.rsp().modelViewProj, float4x4::identity()); }},
        {GBIFamily::F3DEX2, "G_BRANCH_Z taken",
         {e::f3dex2::rdpHalf1(kBranch), e::f3dex::branchZ(g::f3dex2::BRANCH_Z, 2, 0xFFFFFFFF),
          e::f3dex2::tri1(0, 1, 2)},
         [](Harness& h) { EXPECT_TRUE(faces(h).empty()); }},
        {GBIFamily::F3DEX2, "0x00 is the empty handler, 0x03 0x08 0xD6 are empty",
         {g::command(0x00, 0x525464, 0x10000064), g::command(0x03), g::command(0x08), g::command(0xD6),
          e::f3dex2::tri1(0, 1, 2)},
         [](Harness& h) { EXPECT_EQ(faces(h).size(), 3u); }},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(CommandFamiliesTest, VariantForms) {
    const Case cases[] = {
        {GBIFamily::F3DGE007, "four triangles", {e::f3d::tri4(0x0FED, 0x87654321)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 13, 3, 4, 14, 5, 6, 15, 7, 8, 0})); }},
        {GBIFamily::F3DGE007, "four triangles end at the last non-zero byte", {e::f3d::tri4(0x3, 0x21)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3})); }},
        {GBIFamily::F3DGE007, "0xBD is a move word", {e::f3d::moveWord(g::moveword::SEGMENT, 8, 0x7000, 0xBD)},
         [](Harness& h) { EXPECT_EQ(h.rsp().segments[2], 0x7000u); }},
        {GBIFamily::F3DPD, "G_VTX through the colour table",
         {g::command(g::f3d::PD_VTX_COLOR_BASE, 0, kColors), e::f3d::vtx(kPdVertices, 1, 2)},
         [](Harness& h) {
             const DrawData& d = h.workload().drawData;
             EXPECT_EQ(h.rsp().vertexIndices[2], 16u);
             EXPECT_EQ(d.pos[3 * 16], 7.0f);
             EXPECT_EQ(std::vector<uint8_t>(d.colNorm.begin() + 64, d.colNorm.end()),
                       (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
         }},
        {GBIFamily::F3DPD, "four triangles", {e::f3d::tri4(0x5, 0x43, g::f3d::PD_TRI4)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{3, 4, 5})); }},
        {GBIFamily::F3DWaveRace, "G_VTX", {Command{0x04000000u | (15u << 16) | (2u << 9), kVertices}},
         [](Harness& h) { EXPECT_EQ(h.rsp().vertexIndices[4], 17u); }},
        {GBIFamily::F3DWaveRace, "G_TRI1", {e::f3d::tri1(1, 2, 3, 5)}, [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3})); }},
        {GBIFamily::F3DWaveRace, "two triangles", {Command{0xB1000000u | (5 << 16) | (10 << 8) | 15, (20 << 16) | (25 << 8) | 30}},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 4, 5, 6})); }},
        {GBIFamily::F3DWaveRace, "0xB5", {e::f3d::quad(1, 2, 3, 4, 5)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{1, 2, 3, 1, 3, 4})); }},
        {GBIFamily::F3DWaveRace, "halves move", {g::command(0xB3, 0, 7), g::command(0xB2, 0, 8), g::command(0xB4, 0, 9)},
         [](Harness& h) {
             EXPECT_EQ(h.state.rdpHalf1, 7u);
             EXPECT_EQ(h.state.rdpHalf2, 8u);
         }},
        {GBIFamily::F3DZEX2, "0x04 branches on w",
         {e::f3dex2::rdpHalf1(kBranch), Command{0x04000000u | (2u << 1), 0xFFFFFFFF}, e::f3dex2::tri1(0, 1, 2)},
         [](Harness& h) { EXPECT_TRUE(faces(h).empty()); }},
        {GBIFamily::L3DEX2, "the F3DEX2 table", {e::f3dex2::tri1(4, 5, 6), g::command(0x08, 0, 0)},
         [](Harness& h) { EXPECT_EQ(faces(h), (F{4, 5, 6})); }},
        {GBIFamily::S2DEX, "move word ignores fog and keeps segments",
         {e::f3d::moveWord(g::moveword::FOG, 0, 0x01000100), e::f3d::segment(6, 0x9000)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().fogMul, 0.0f);
             EXPECT_EQ(h.rsp().segments[6], 0x9000u);
         }},
        {GBIFamily::S2DEX2, "move word ignores fog and keeps segments",
         {e::f3dex2::moveWord(g::moveword::FOG, 0, 0x01000100), e::f3dex2::segment(6, 0x9000)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().fogMul, 0.0f);
             EXPECT_EQ(h.rsp().segments[6], 0x9000u);
             EXPECT_EQ(h.rsp().objectLoadMarker, 128);
         }},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(CommandTablesTest, FamiliesKeepTheirOwnTables) {
    GBITable table;
    GBI& f3d = table.build(GBIFamily::F3D);
    CommandHandler popBefore = f3d.handlers[0xBD];
    GBI& ge = table.build(GBIFamily::F3DGE007);
    EXPECT_EQ(table.at(GBIFamily::F3D).handlers[0xBD], popBefore);
    EXPECT_NE(ge.handlers[0xBD], popBefore);
    EXPECT_EQ(f3d.constant(G_MTX_PUSH), 4u);
    GBI& ex2 = table.build(GBIFamily::F3DEX2);
    EXPECT_EQ(ex2.constant(G_MTX_PROJECTION), 4u);
    EXPECT_NE(ex2.handlers[0x00], ex2.handlers[0xE0]);
    EXPECT_EQ(ex2.handlers[0xC0], nullptr);
    GBI& raw = table.rawRDP();
    EXPECT_EQ(raw.family, GBIFamily::RDP);
    EXPECT_EQ(raw.handlers[0x31], nullptr);
    EXPECT_NE(raw.handlers[0x3F], nullptr);
    EXPECT_EQ(raw.handlers[0xFF], nullptr);
    EXPECT_EQ(g::rdp::rawLength(0x0F), 22u);
    EXPECT_EQ(g::rdp::rawLength(0x08), 4u);
    EXPECT_EQ(g::rdp::rawLength(0x24), 2u);
}

} // namespace
} // namespace Prism
