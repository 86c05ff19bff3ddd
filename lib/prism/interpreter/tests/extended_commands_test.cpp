// The renderer's extended commands: every id in one table (its fields reach the state they
// name, and the list goes on with the command after its last word), and the control no-op.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;

constexpr uint32_t kColorImage = 0x100000;
constexpr uint32_t kViewport = 0x20000, kMatrix = 0x20100, kFloats = 0x20200, kVertices = 0x21000;
constexpr g::Command kEnable{0xE0525464, 0x10000064};
constexpr uint32_t kAfter = 0x12345678; // the env colour the command after the extended one sets

g::Command ext(uint32_t id, uint32_t w1 = 0) { return {0x64000000 | id, w1}; }
g::Command words(uint32_t w0, uint32_t w1) { return {w0, w1}; }
uint32_t pair16(int32_t high, int32_t low) { return (uint32_t(uint16_t(high)) << 16) | uint16_t(low); }

struct Case {
    uint32_t id;
    std::vector<g::Command> setup;   // before the command
    std::vector<g::Command> command; // the command and the words it reads
    std::function<void(Harness&)> check;
};

float4x4 floatsAt(Harness& h, uint32_t address) {
    float4x4 m;
    for (int i = 0; i < 16; i++) {
        m.m[i / 4][i % 4] = h.state.rdram.floatAt(address + 4 * i);
    }
    return m;
}

TEST(ExtendedCommandsTest, EveryIdReachesItsStateAndStepsOverItsWords) {
    // The group fields of ids 12 and 19: push, projection, then the settings at scattered bits.
    const uint32_t group = 1u | (1u << 2) | (3u << 3) | (1u << 5) | (2u << 22) | (1u << 24) | (1u << 19);
    const uint32_t edited = (2u << 3) | (1u << 19);
    auto stack = [](uint32_t id, int32_t RSP::*rsp, int32_t RDP::*rdp, int32_t size) {
        return Case{id, {}, {ext(id)}, [=](Harness& h) {
                        EXPECT_EQ(rsp != nullptr ? h.rsp().*rsp : h.rdp().*rdp, size);
                    }};
    };
    auto pop = [](uint32_t push, uint32_t popId, int32_t RSP::*rsp, int32_t RDP::*rdp) {
        return Case{popId, {ext(push), ext(push)}, {ext(popId)}, [=](Harness& h) {
                        EXPECT_EQ(rsp != nullptr ? h.rsp().*rsp : h.rdp().*rdp, 2);
                    }};
    };
    auto flags = [](uint32_t id, uint32_t w1, uint32_t expected) {
        return Case{id, {}, {ext(id, w1)}, [=](Harness& h) { EXPECT_EQ(h.rdp().extendedDrawFlags, expected); }};
    };
    std::vector<Case> cases = {
        {0, {}, {ext(0)}, [](Harness&) {}},
        {1, {}, {ext(1, 0xFFFFFFFF)}, [](Harness&) {}},
        // Tile 0, left origin off, right origin 1024 (the screen's right edge), flip in bit 27.
        {2, {}, {ext(2, (0x800u << 3) | (1024u << 15) | (1u << 27)), words(pair16(0, 0), pair16(64, 32)),
                 words(0, 0x04000400)},
         [](Harness& h) {
             EXPECT_EQ(h.state.drawCall.rect, FixedPointRect(0, 0, 64 + 1280, 32));
             EXPECT_EQ(h.state.drawCall.rectRightOrigin, 1024);
             const std::vector<float>& tc = h.workload().drawData.rawTexcoords;
             ASSERT_EQ(tc.size(), 12u);
             EXPECT_EQ(tc[2], 0.0f); // flipped: the second vertex steps along t
         }},
        // Both origins at the middle of the 320-pixel image: 640 in 10.2.
        {3, {}, {ext(3, 512u | (512u << 12)), words(pair16(-8, 0), pair16(40, 40))},
         [](Harness& h) { EXPECT_EQ(h.state.drawCall.rect, FixedPointRect(640 - 8, 0, 640 + 40, 40)); }},
        {4, {}, {ext(4, 1024), words(0, kViewport)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().viewportStackOrigins[0], 1024);
             EXPECT_EQ(h.rsp().viewport().translate.x, float(640 + 1280) / 4.0f);
         }},
        {5, {}, {ext(5, 2u | (0x800u << 2) | (0u << 14)), words(pair16(-4, 8), pair16(100, 200))},
         [](Harness& h) {
             EXPECT_EQ(h.rdp().scissor(), FixedPointRect(-4, 8, 100, 200));
             EXPECT_EQ(h.rdp().scissorModeStack[0], 2);
         }},
        {6, {}, {ext(6, 100u | (200u << 12)), words(pair16(-1, 2), pair16(3, -4))},
         [](Harness& h) {
             const ExtendedAlignment& a = h.rdp().rectAlign;
             EXPECT_EQ(a.leftOrigin, 100);
             EXPECT_EQ(a.rightOrigin, 200);
             EXPECT_EQ(a.ulxOffset, -1);
             EXPECT_EQ(a.lryOffset, -4);
             EXPECT_EQ(a.maxX, INT32_MAX);
         }},
        {7, {}, {ext(7, 512), words(pair16(-12, 34), 0)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().viewportOrigin, 512);
             EXPECT_EQ(h.rsp().viewportOffsetX, -12);
             EXPECT_EQ(h.rsp().viewportOffsetY, 34);
         }},
        {8, {}, {ext(8, 0u | (1024u << 12)), words(pair16(1, 2), pair16(3, 4)), words(pair16(10, 20), pair16(0xFFF0, 40))},
         [](Harness& h) {
             const ExtendedAlignment& a = h.rdp().scissorAlign;
             EXPECT_EQ(a.rightOrigin, 1024);
             EXPECT_EQ(a.lrxOffset, 3);
             EXPECT_EQ(a.minX, 10);
             EXPECT_EQ(a.maxX, 0xFFF0); // bounds are unsigned
             EXPECT_EQ(a.maxY, 40);
         }},
        {9, {}, {ext(9, 0xFFFF0014)}, [](Harness& h) { EXPECT_EQ(h.state.frameRateOverride, 20); }},
        {10, {e::f3dex2::vtx(kVertices, 1, 0)}, {ext(10, 0)},
         [](Harness& h) { EXPECT_EQ(h.workload().drawData.faceIndices.size(), 3u); }},
        {11, {e::f3dex2::vtx(kVertices, 1, 0), ext(10, 0)}, {ext(11)},
         [](Harness& h) { EXPECT_EQ(h.workload().drawData.faceIndices.size(), 6u); }},
        {12, {}, {ext(12, 77), words(group, 0)},
         [](Harness& h) {
             const TransformGroup& t = h.rsp().modelViewGroups[1];
             EXPECT_EQ(h.rsp().modelViewGroupsSize, 2);
             EXPECT_EQ(t.id, 77u);
             EXPECT_EQ(t.decompose, 1);
             EXPECT_EQ(t.position, 3);
             EXPECT_EQ(t.rotation, 1);
             EXPECT_EQ(t.texcoord, 2);
             EXPECT_EQ(t.lookAt, 1);
             EXPECT_EQ(t.edit, 1);
         }},
        // Pops model-view groups: the projection bit the format names lies inside the id.
        {13, {ext(12, 5), words(group, 0), ext(12, 6), words(group | 2u, 0)}, {ext(13, 1)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().modelViewGroupsSize, 1);
             EXPECT_EQ(h.rsp().projectionGroupsSize, 2);
         }},
        flags(14, 1, 1u),
        flags(15, 7, 3u << 1),
        flags(16, 1, 1u << 3),
        {17, {}, {ext(17, 1)}, [](Harness& h) { EXPECT_EQ(h.rsp().forceBranch, 1); }},
        {18, {}, {ext(18, 0)}, [](Harness& h) { EXPECT_EQ(h.state.renderToRamOverride, 0); }},
        // A world transform recorded (at the vertex load) under a group marked editable.
        {19, {ext(12, 9), words(group, 0), e::f3dex2::mtx(kMatrix, g::f3dex2::MTX_LOAD), e::f3dex2::vtx(kVertices, 1, 0)},
         {ext(19, kMatrix), words(edited, 0)},
         [](Harness& h) {
             const DrawData& d = h.workload().drawData;
             const TransformGroup& t = d.transformGroups[d.worldGroupIndices.back()];
             EXPECT_EQ(t.id, 9u);
             EXPECT_EQ(t.position, 2);
         }},
        {20, {}, {ext(20, (2u << 8) | 3), words(0, kVertices)},
         [](Harness& h) {
             EXPECT_EQ(h.workload().drawData.vertexCount(), 2u);
             EXPECT_EQ(h.rsp().vertexIndices[4], 1u);
         }},
        stack(21, &RSP::viewportStackSize, nullptr, 2),
        pop(21, 22, &RSP::viewportStackSize, nullptr),
        stack(23, nullptr, &RDP::scissorStackSize, 2),
        pop(23, 24, nullptr, &RDP::scissorStackSize),
        stack(25, &RSP::otherModeStackSize, nullptr, 2),
        pop(25, 26, &RSP::otherModeStackSize, nullptr),
        stack(27, nullptr, &RDP::combineStackSize, 2),
        pop(27, 28, nullptr, &RDP::combineStackSize),
        stack(29, &RSP::projStackSize, nullptr, 2),
        pop(29, 30, &RSP::projStackSize, nullptr),
        stack(31, nullptr, &RDP::envColorStackSize, 2),
        pop(31, 32, nullptr, &RDP::envColorStackSize),
        stack(33, nullptr, &RDP::blendColorStackSize, 2),
        pop(33, 34, nullptr, &RDP::blendColorStackSize),
        stack(35, nullptr, &RDP::fogColorStackSize, 2),
        pop(35, 36, nullptr, &RDP::fogColorStackSize),
        stack(37, nullptr, &RDP::fillColorStackSize, 2),
        pop(37, 38, nullptr, &RDP::fillColorStackSize),
        stack(39, nullptr, &RDP::primColorStackSize, 2),
        pop(39, 40, nullptr, &RDP::primColorStackSize),
        stack(41, &RSP::geometryModeStackSize, nullptr, 2),
        pop(41, 42, &RSP::geometryModeStackSize, nullptr),
        {43, {}, {ext(43, 0x10200)}, [](Harness& h) { EXPECT_EQ(h.state.ditherNoiseStrength, 0.5f); }},
        {44, {}, {ext(44, 3)}, [](Harness& h) { EXPECT_EQ(h.state.extendedRdramAddressing, 1); }},
        {45, {}, {ext(45, kFloats)}, [](Harness& h) { EXPECT_EQ(h.rsp().projectionAdjust, floatsAt(h, kFloats)); }},
        {46, {}, {ext(46, kFloats)}, [](Harness& h) { EXPECT_EQ(h.rsp().viewAdjust, floatsAt(h, kFloats)); }},
        {47, {}, {ext(47, 0)}, [](Harness& h) { EXPECT_EQ(h.rsp().noNearClipping, 1); }},
        // Stored with the push bit inverted: 0 pushes.
        {48, {}, {ext(48, g::f3dex2::MTX_LOAD), words(0, kFloats)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().modelViewStackSize, 2);
             EXPECT_EQ(h.rsp().modelView(), floatsAt(h, kFloats));
         }},
        {49, {}, {ext(49, 1u | (1u << 1)), words(0x06000000, 0x06001000)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().floatBufferEnabled[1], 1);
             EXPECT_EQ(h.rsp().floatBuffers[1].buffer, 0x06001000u);
         }},
        {50, {}, {ext(50, pair16(-8, 400))},
         [](Harness& h) {
             EXPECT_EQ(h.state.texcoordWrap[0], -2.0f);
             EXPECT_EQ(h.state.texcoordWrap[1], 100.0f);
         }},
        {51, {}, {ext(51, 6)}, [](Harness& h) { EXPECT_EQ(h.rdp().rectExtendedValue, 2); }},
        {52, {}, {ext(52), words(0x40000000, 0xBF800000)},
         [](Harness& h) {
             EXPECT_EQ(h.rsp().fogMul, 2.0f);
             EXPECT_EQ(h.rsp().fogOffset, -1.0f);
         }},
        flags(53, 0x1AB, 0xABu << 4),
        flags(54, 0x12345, 0x2345u << 12),
        flags(55, 3, 1u << 28),
        {56, {}, {ext(56, 7)}, [](Harness& h) { EXPECT_EQ(h.rsp().wallMode, 3); }},
        {57, {}, {ext(57, 0xCAFEF00D)}, [](Harness& h) { EXPECT_EQ(h.rdp().extendedDrawValue, 0xCAFEF00Du); }},
        {58, {ext(58, 0x80001000)}, {ext(58, 0xA0001000)},
         [](Harness& h) { EXPECT_EQ(h.rsp().wallExcludedTextures, std::vector<uint32_t>{0x00001000}); }},
        {59, {}, {ext(59, 0x12345)}, [](Harness& h) { EXPECT_EQ(h.rdp().extendedDrawValue16, 0x2345); }},
        {60, {}, {ext(60, 0xFFFFFFFF)}, [](Harness&) {}},
    };
    ASSERT_EQ(cases.size(), 61u);
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        Harness h;
        h.memory.viewport(kViewport, 640, 480, 511, 640, 480, 511);
        for (int i = 0; i < 16; i++) {
            h.memory.floatAt(kFloats + 4 * i, float(i + 1) * 0.5f);
        }
        h.memory.fixedMatrix(kMatrix, translationMatrix({1, 2, 3}));
        h.memory.vertex(kVertices, 10, 20, 30);
        h.memory.vertex(kVertices + 16, 40, 50, 60);
        ListWriter list(h.memory, 0x1000);
        list << kEnable << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << e::scissor(0, 0, 0, 1280, 960);
        for (const g::Command& s : c.setup) {
            list << s;
        }
        for (const g::Command& w : c.command) {
            list << w;
        }
        list << g::command(g::rdp::SETENVCOLOR, 0, kAfter) << e::f3dex2::endDl();
        h.runTask(GBIFamily::F3DEX2, list);
        c.check(h);
        EXPECT_EQ(h.rdp().envColorStack[h.rdp().envColorStackSize - 1].x, 0x12 / 255.0f);
    }
}

TEST(ExtendedCommandsTest, ControlNoOps) {
    Harness h;
    h.memory.word(0x30000, 0);
    ListWriter target(h.memory, 0x3000);
    target << g::command(g::rdp::SETFILLCOLOR, 0, 0x1111) << e::f3dex2::endDl();
    ListWriter branch(h.memory, 0x3800);
    branch << g::command(g::rdp::SETPRIMCOLOR, 0, 0xFF000000) << e::f3dex2::endDl();
    ListWriter list(h.memory, 0x1000);
    // Without an enable, 0x64 is an F3DEX2 opcode with no handler: skipped.
    list << ext(23) << e::controlNoop(g::f3dex2::SPNOOP, 0, 0x30000)
         << e::controlNoop(g::f3dex2::SPNOOP, 0, 0xFFFFF0) // past game memory: nothing written
         << e::controlNoop(g::f3dex2::SPNOOP, 1, 0x164) << ext(23) << e::controlNoop(g::f3dex2::SPNOOP, 2, 0)
         << ext(23) << e::controlNoop(g::f3dex2::SPNOOP, 3, 0x3000) << g::command(g::rdp::SETBLENDCOLOR, 0, 0xFF)
         << e::controlNoop(g::f3dex2::SPNOOP, 4, 0x3800) << g::command(g::rdp::SETENVCOLOR, 0, 0xFF000000)
         << e::f3dex2::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_EQ(h.memory.word(0x30000), 1u);
    EXPECT_EQ(h.rdp().scissorStackSize, 2); // one push while enabled
    EXPECT_EQ(h.interpreter.extendedOpcode, 0);
    EXPECT_EQ(h.rdp().fillColorStack[0], 0x1111u);         // called
    EXPECT_EQ(h.rdp().blendColorStack[0].w, 1.0f);         // and returned
    EXPECT_EQ(h.rdp().primColorStack[0].x, 1.0f);          // branched
    EXPECT_EQ(h.rdp().envColorStack[0].x, 0.0f);           // never reached
}

} // namespace
} // namespace Prism
