// The RSP's render-state setters: viewports, clip ratios, lights, look-at axes, fog, the texture
// command, the geometry-mode and other-mode stacks, and the images passed on to the RDP.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

void RSP::setViewport(uint32_t address) { loadViewport(address, viewportOrigin, viewportOffsetX, viewportOffsetY); }

void RSP::loadViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY) {
    RecordBytes<16> v;
    state->rdram.read(v.bytes, fromSegmentedMasked(address), 16);
    int32_t t = viewportStackSize - 1;
    Viewport& vp = viewportStack[t];
    vp.scale = {float(v.s16(0)) / 4.0f, float(v.s16(2)) / 4.0f, float(v.s16(4)) / 1024.0f};
    vp.translate = {float(state->rdp->applyOrigin(v.s16(8), origin) + offsetX) / 4.0f,
                    float(v.s16(10) + offsetY) / 4.0f, float(v.s16(12)) / 1024.0f};
    viewportStackOrigins[t] = origin;
    viewportChanged = 1;
}

void RSP::setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY) {
    viewportOrigin = origin;
    viewportOffsetX = offsetX;
    viewportOffsetY = offsetY;
}

void RSP::pushViewport() {
    if (viewportStackSize <= 15) {
        viewportStack[viewportStackSize] = viewportStack[viewportStackSize - 1];
        viewportStackOrigins[viewportStackSize] = viewportStackOrigins[viewportStackSize - 1];
        viewportStackSize++;
    }
}

void RSP::popViewport() {
    if (viewportStackSize > 1) {
        viewportStackSize--;
        viewportChanged = 1;
    }
}

// Clip indices above 3 and light slots above 7 come only from malformed commands; they are
// ignored rather than written past the arrays.
void RSP::setClipRatio(uint32_t index, int16_t value) {
    if (index > 3) {
        return;
    }
    clipRatio[index] = value;
    viewportChanged = 1;
}

void RSP::setClipRatioAll(int16_t r) {
    clipRatio[0] = r, clipRatio[1] = r, clipRatio[2] = int16_t(-r), clipRatio[3] = int16_t(-r);
    viewportChanged = 1;
}

void RSP::setLight(uint32_t slot, uint32_t address) {
    if (slot > 7) {
        return;
    }
    state->rdram.read(rawLights[slot], fromSegmentedMasked(address), 16);
    lightsChanged = 1;
}

void RSP::setLightColor(uint32_t slot, uint32_t color) {
    if (slot > 7) {
        return;
    }
    std::memcpy(rawLights[slot], &color, 4);
    std::memcpy(rawLights[slot] + 4, &color, 4);
    lightsChanged = 1;
}

// Eight light records exist, the last of a set being its ambient light: a count above 7 would
// read past them and is held at 7.
void RSP::setLightCount(uint32_t count) {
    lightNumber = std::min<uint32_t>(count & 0xFF, 7);
    lightsChanged = 1;
}

void RSP::setLookAt(uint32_t axis, uint32_t address) {
    RecordBytes<16> r;
    state->rdram.read(r.bytes, fromSegmentedMasked(address), 16);
    float3 d{float(r.s8(8)), float(r.s8(9)), float(r.s8(10))};
    float3& target = axis == 1 ? lookAtY : lookAtX;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
        target = {};
    } else {
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        target = {d.x / length, d.y / length, d.z / length};
    }
    lookAtChanged = 1;
}

void RSP::setLookAtAxes(const float3& x, const float3& y) {
    lookAtX = x;
    lookAtY = y;
    lookAtChanged = 1;
}

void RSP::setFog(int16_t multiplier, int16_t offset) { setFogFloat(float(multiplier), float(offset)); }

void RSP::setFogFloat(float multiplier, float offset) {
    fogMul = multiplier;
    fogOffset = offset;
    fogChanged = 1;
}

void RSP::setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT) {
    textureTile = tile;
    textureLevels = uint8_t(level + 1);
    textureOn = on;
    textureScaleS = scaleS;
    textureScaleT = scaleT;
}

void RSP::setGeometryMode(uint32_t bits) {
    geometryModeStack[geometryModeStackSize - 1] |= bits;
    state->markChanged(ChangeGeometryMode);
}

void RSP::clearGeometryMode(uint32_t bits) {
    geometryModeStack[geometryModeStackSize - 1] &= ~bits;
    state->markChanged(ChangeGeometryMode);
}

void RSP::modifyGeometryMode(uint32_t clearMask, uint32_t setBits) {
    uint32_t& top = geometryModeStack[geometryModeStackSize - 1];
    top = (top & clearMask) | setBits;
    state->markChanged(ChangeGeometryMode);
}

void RSP::pushGeometryMode() {
    if (geometryModeStackSize <= 15) {
        geometryModeStack[geometryModeStackSize] = geometryModeStack[geometryModeStackSize - 1];
        geometryModeStackSize++;
    }
}

void RSP::popGeometryMode() {
    if (geometryModeStackSize >= 2) {
        geometryModeStackSize--;
        state->markChanged(ChangeGeometryMode);
    }
}

void RSP::setOtherMode(uint32_t high, uint32_t low) {
    otherModeStack[otherModeStackSize - 1] = {low, high};
    state->rdp->setOtherMode(high, low);
}

namespace {
uint32_t replaceField(uint32_t word, uint32_t length, uint32_t shift, uint32_t data) {
    uint64_t mask = ((uint64_t(1) << length) - 1) << shift;
    return (word & ~uint32_t(mask)) | data;
}
} // namespace

void RSP::setOtherModeL(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode& top = otherModeStack[otherModeStackSize - 1];
    top.low = replaceField(top.low, std::min<uint32_t>(length, 32), std::min<uint32_t>(shift, 32), data);
    state->rdp->setOtherMode(top.high, top.low);
}

void RSP::setOtherModeH(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode& top = otherModeStack[otherModeStackSize - 1];
    top.high = replaceField(top.high, std::min<uint32_t>(length, 32), std::min<uint32_t>(shift, 32), data);
    state->rdp->setOtherMode(top.high, top.low);
}

void RSP::pushOtherMode() {
    if (otherModeStackSize <= 15) {
        otherModeStack[otherModeStackSize] = otherModeStack[otherModeStackSize - 1];
        otherModeStackSize++;
    }
}

void RSP::popOtherMode() {
    if (otherModeStackSize > 1) {
        otherModeStackSize--;
        state->rdp->setOtherMode(otherMode().high, otherMode().low);
    }
}

void RSP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setColorImage(fmt, siz, width, fromSegmented(address));
}

void RSP::setDepthImage(uint32_t address) {
    uint32_t r = fromSegmented(address);
    r = (r & 0x80000000u) != 0 && state->extendedRdramAddressing != 0 ? r & 0x7FFFFFFFu : r & 0x00FFFFFFu;
    if (r != state->rdp->depthImageAddress) {
        state->rdp->depthImageAddress = r;
        state->rdp->depthImageChanged = true;
    }
}

void RSP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setTextureImage(fmt, siz, width, fromSegmented(address));
}

void RSP::setObjRenderMode(uint32_t mode) {
    objRenderMode = mode;
    state->markChanged(ChangeObjRenderMode);
}

} // namespace Prism
