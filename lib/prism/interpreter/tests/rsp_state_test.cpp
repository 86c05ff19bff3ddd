#include <gtest/gtest.h>

#include <cstring>

#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;

class RspStateTest : public ::testing::Test {
protected:
    void SetUp() override { h.beginTask(GBIFamily::F3DEX2); }
    Harness h;
};

TEST_F(RspStateTest, ViewportsAndTheirAlignment) {
    RSP& rsp = h.rsp();
    h.memory.viewport(0x8000, 640, 480, 511, 640, 480, 511);
    rsp.setViewport(0x8000);
    EXPECT_EQ(rsp.viewport().scale, (float3{160, 120, 0.4990234375f}));
    EXPECT_EQ(rsp.viewport().translate, (float3{160, 120, 0.4990234375f}));
    EXPECT_EQ(rsp.viewportChanged, 1);

    // The right edge of a 320-pixel colour image adds 320 quarter pixels to the translation.
    h.rdp().setColorImage(0, 2, 320, 0x100000);
    rsp.setViewportAlign(256, 4, -8);
    rsp.setViewport(0x8000);
    EXPECT_EQ(rsp.viewport().translate.x, (640.0f + 320 + 4) / 4);
    EXPECT_EQ(rsp.viewport().translate.y, (480.0f - 8) / 4);
    EXPECT_EQ(rsp.viewportStackOrigins[0], 256);
}

TEST_F(RspStateTest, LightsAndLookAtAxes) {
    RSP& rsp = h.rsp();
    // A point light's colour word also carries kc and kl.
    rsp.setLightColor(1, 0x11223344);
    uint32_t words[2];
    std::memcpy(words, rsp.rawLights[1], 8);
    EXPECT_EQ(words[0], 0x11223344u);
    EXPECT_EQ(words[1], 0x11223344u);

    uint8_t before[8][16];
    std::memcpy(before, rsp.rawLights, sizeof before);
    rsp.setLightColor(9, 0xFFFFFFFF); // no slot 9: ignored
    rsp.setLight(8, 0x8000);
    EXPECT_EQ(std::memcmp(before, rsp.rawLights, sizeof before), 0);
    rsp.setLightCount(12);
    EXPECT_EQ(rsp.lightNumber, 7u);

    h.memory.light(0x8000, 0, 0, 0, 0);
    h.memory.light(0x8010, 0, 0, 0, 5);
    rsp.setLookAt(1, 0x8000);
    EXPECT_EQ(rsp.lookAtY, (float3{0, 0, 0}));
    rsp.setLookAt(0, 0x8010);
    EXPECT_EQ(rsp.lookAtX, (float3{0, 0, 1}));
}

TEST_F(RspStateTest, OtherModesAndTheirStack) {
    RSP& rsp = h.rsp();
    rsp.setOtherMode(0, 0xFF);
    rsp.setOtherModeL(2, 3, 0x10);
    EXPECT_EQ(rsp.otherMode().low, 0xF7u);
    EXPECT_EQ(h.rdp().otherModeL, 0xF7u);
    rsp.setOtherModeH(32, 0, 0x12345678);
    EXPECT_EQ(rsp.otherMode().high, 0x12345678u);

    // A push leaves the RDP alone; the pop gives it back the restored words.
    h.state.changeBits = 0;
    rsp.pushOtherMode();
    EXPECT_EQ(h.state.changeBits, 0u);
    rsp.setOtherModeL(8, 0, 0x01);
    EXPECT_EQ(h.rdp().otherModeL, 0x01u);
    rsp.popOtherMode();
    EXPECT_EQ(h.rdp().otherModeL, 0xF7u);
    EXPECT_EQ(rsp.otherModeStackSize, 1);
    rsp.popOtherMode();
    EXPECT_EQ(rsp.otherModeStackSize, 1);
}

TEST_F(RspStateTest, ClipRatiosGeometryModesAndImages) {
    RSP& rsp = h.rsp();
    EXPECT_EQ(rsp.clipRatio[0], 2); // the F3DEX2 task reset
    rsp.setClipRatio(5, 9);          // no such index: ignored
    rsp.setClipRatio(3, -4);
    EXPECT_EQ(rsp.clipRatio[3], -4);

    rsp.modifyGeometryMode(~0x00000600u, 0x00020000);
    EXPECT_EQ(rsp.geometryMode(), 0x00820000u);
    rsp.pushGeometryMode();
    rsp.clearGeometryMode(0x00020000);
    rsp.popGeometryMode();
    EXPECT_EQ(rsp.geometryMode(), 0x00820000u);

    rsp.setSegment(2, 0x00200000);
    rsp.setDepthImage(0x02000100);
    EXPECT_EQ(h.rdp().depthImageAddress, 0x00200100u);
    EXPECT_TRUE(h.rdp().depthImageChanged);
    rsp.setColorImage(0, 2, 320, 0x82000000);
    EXPECT_EQ(h.rdp().colorImage.address, 0x00200000u); // 24 bits: segment 2
}

} // namespace
} // namespace Prism
