#include "prism/interpreter/rdp.hpp"

#include <algorithm>

#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

float4 colorFloats(uint32_t rgba) {
    return {float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
            float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
}

} // namespace

RDP::RDP(State* owner) : state(owner) {
    for (FixedPointRect& r : scissorStack) {
        r = FixedPointRect::null();
    }
}

void RDP::reset() {
    combineStackSize = envColorStackSize = primColorStackSize = primDepthStackSize = 1;
    blendColorStackSize = fogColorStackSize = fillColorStackSize = scissorStackSize = 1;
    envColorStack[0] = {};
    primColorStack[0] = {};
    primLODStack[0] = {};
    primDepthStack[0] = {};
    blendColorStack[0] = {};
    fogColorStack[0] = {};
    fillColorStack[0] = 0;
    otherModeL = otherModeH = 0;
    combineStack[0] = 0;
    std::fill(std::begin(convertK), std::end(convertK), 0);
    keyCenter = {};
    keyScale = {};
    scissorStack[0] = FixedPointRect(0, 0, 8192, 8192);
    scissorModeStack[0] = 0;
    scissorLeftOrigins[0] = scissorRightOrigins[0] = 0x800;
    partialBytesHeld = partialBytesMissing = 0;
    extendedDrawFlags = extendedDrawValue = 0;
    extendedDrawValue16 = 0;
    rectExtendedValue = 0;
    rectAlign = {};
    scissorAlign = {};
}

void RDP::resetExtendedState() {
    scissorLeftOrigins[0] = scissorRightOrigins[0] = 0x800;
    extendedDrawFlags = extendedDrawValue = 0;
    extendedDrawValue16 = 0;
    rectExtendedValue = 0;
    rectAlign = {};
    scissorAlign = {};
}

namespace {
uint32_t maskImageAddress(uint32_t address, bool extended) {
    return (address & 0x80000000u) != 0 && extended ? address & 0x7FFFFFFFu : address & 0xFFFFFFu;
}
} // namespace

void RDP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    ColorImage image{maskImageAddress(address, state->extendedRdramAddressing != 0), fmt, siz, width};
    if (image == colorImage) {
        return;
    }
    colorImage = image;
    colorImageChanged = true;
}

void RDP::setDepthImage(uint32_t address) {
    uint32_t masked = maskImageAddress(address, state->extendedRdramAddressing != 0);
    if (masked != depthImageAddress) {
        depthImageAddress = masked;
        depthImageChanged = true;
    }
}

void RDP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    textureImage = {maskImageAddress(address, state->extendedRdramAddressing != 0), fmt, siz, width};
    state->markChanged(ChangeTexture);
}

void RDP::setCombine(uint64_t value) {
    if (combineStack[combineStackSize - 1] == value) {
        return;
    }
    combineStack[combineStackSize - 1] = value;
    state->markChanged(ChangeCombine);
}

void RDP::setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette,
                  uint8_t cmt, uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts) {
    TileDescriptor& t = tiles[tile & 7];
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.palette = palette;
    t.cmt = cmt;
    t.cms = cms;
    t.maskt = maskt;
    t.masks = masks;
    t.shiftt = shiftt;
    t.shifts = shifts;
    state->markChanged(ChangeTexture);
}

void RDP::setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor& t = tiles[tile & 7];
    t.uls = uls;
    t.ult = ult;
    t.lrs = lrs;
    t.lrt = lrt;
    state->markChanged(ChangeTexture);
}

void RDP::setFillColor(uint32_t color) {
    fillColorStack[fillColorStackSize - 1] = color;
    state->markChanged(ChangeFillColor);
}

void RDP::setPrimColor(uint8_t lodFraction, uint8_t minLevel, uint32_t color) {
    float4& lod = primLODStack[primColorStackSize - 1];
    lod.x = float(lodFraction) * 0.00390625f;
    lod.y = float(minLevel) * 0.03125f;
    primColorStack[primColorStackSize - 1] = colorFloats(color);
    state->markChanged(ChangePrimColor);
}

void RDP::setEnvColor(uint32_t color) {
    envColorStack[envColorStackSize - 1] = colorFloats(color);
    state->markChanged(ChangeEnvColor);
}

void RDP::setBlendColor(uint32_t color) {
    blendColorStack[blendColorStackSize - 1] = colorFloats(color);
    state->markChanged(ChangeBlendColor);
}

void RDP::setFogColor(uint32_t color) {
    fogColorStack[fogColorStackSize - 1] = colorFloats(color);
    state->markChanged(ChangeFogColor);
}

void RDP::setOtherMode(uint32_t high, uint32_t low) {
    if (high == otherModeH && low == otherModeL) {
        return;
    }
    otherModeH = high;
    otherModeL = low;
    state->markChanged(ChangeOtherMode);
}

void RDP::setPrimDepth(uint16_t z, uint16_t dz) {
    float4& d = primDepthStack[primDepthStackSize - 1];
    d.x = float(z & 0x7FFF) * 3.0518509e-05f;
    d.y = float(dz) * 1.5259022e-05f;
    state->markChanged(ChangePrimDepth);
}

void RDP::setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    setScissorAligned(mode, ulx, uly, lrx, lry, scissorAlign);
}

void RDP::setScissorAligned(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                            const ExtendedAlignment& a) {
    int32_t w = colorImage.width;
    int32_t x0 = ulx + a.ulxOffset + (a.leftOrigin < 2048 ? (w * a.leftOrigin) >> 8 : 0);
    int32_t y0 = uly + a.ulyOffset;
    int32_t x1 = lrx + a.lrxOffset + (a.rightOrigin < 2048 ? (w * a.rightOrigin) >> 8 : 0);
    int32_t y1 = lry + a.lryOffset;
    auto clampTo = [](int32_t v, int32_t lo, int32_t hi) { return v > hi ? hi : v < lo ? lo : v; };
    x0 = clampTo(x0, a.minX, a.maxX);
    x1 = clampTo(x1, a.minX, a.maxX);
    y0 = clampTo(y0, a.minY, a.maxY);
    y1 = clampTo(y1, a.minY, a.maxY);
    int32_t top = scissorStackSize - 1;
    scissorStack[top] = FixedPointRect(x0, y0, x1, y1);
    scissorModeStack[top] = mode;
    scissorLeftOrigins[top] = a.leftOrigin;
    scissorRightOrigins[top] = a.rightOrigin;
    state->markChanged(ChangeScissor);
}

void RDP::setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5) {
    convertK[0] = k0, convertK[1] = k1, convertK[2] = k2;
    convertK[3] = k3, convertK[4] = k4, convertK[5] = k5;
    state->markChanged(ChangeConvert);
}

void RDP::setKeyR(uint8_t center, uint8_t scale, uint16_t) {
    keyCenter.x = float(center) / 255.0f;
    keyScale.x = float(scale) / 255.0f;
    state->markChanged(ChangeKey);
}

void RDP::setKeyGB(uint8_t greenCenter, uint8_t greenScale, uint16_t, uint8_t blueCenter, uint8_t blueScale,
                   uint16_t) {
    keyCenter.y = float(greenCenter) / 255.0f;
    keyCenter.z = float(blueCenter) / 255.0f;
    keyScale.y = float(greenScale) / 255.0f;
    keyScale.z = float(blueScale) / 255.0f;
    state->markChanged(ChangeKey);
}

namespace {

// Pushes copy the top into the next entry (nothing at 16 entries) and change nothing in force;
// pops drop the top (nothing at one entry) and raise the stack's change bit.
template <typename... Arrays>
bool pushStack(int32_t& size, Arrays&... arrays) {
    if (size >= 16) {
        return false;
    }
    ((arrays[size] = arrays[size - 1]), ...);
    size++;
    return true;
}

bool popStack(int32_t& size) {
    if (size < 2) {
        return false;
    }
    size--;
    return true;
}

} // namespace

void RDP::pushCombine() { pushStack(combineStackSize, combineStack); }
void RDP::pushEnvColor() { pushStack(envColorStackSize, envColorStack); }
void RDP::pushPrimColor() { pushStack(primColorStackSize, primColorStack, primLODStack); }
void RDP::pushBlendColor() { pushStack(blendColorStackSize, blendColorStack); }
void RDP::pushFogColor() { pushStack(fogColorStackSize, fogColorStack); }
void RDP::pushFillColor() { pushStack(fillColorStackSize, fillColorStack); }
void RDP::pushScissor() {
    pushStack(scissorStackSize, scissorStack, scissorModeStack, scissorLeftOrigins, scissorRightOrigins);
}

void RDP::popCombine() {
    if (popStack(combineStackSize)) {
        state->markChanged(ChangeCombine);
    }
}
void RDP::popEnvColor() {
    if (popStack(envColorStackSize)) {
        state->markChanged(ChangeEnvColor);
    }
}
void RDP::popPrimColor() {
    if (popStack(primColorStackSize)) {
        state->markChanged(ChangePrimColor);
    }
}
void RDP::popBlendColor() {
    if (popStack(blendColorStackSize)) {
        state->markChanged(ChangeBlendColor);
    }
}
void RDP::popFogColor() {
    if (popStack(fogColorStackSize)) {
        state->markChanged(ChangeFogColor);
    }
}
void RDP::popFillColor() {
    if (popStack(fillColorStackSize)) {
        state->markChanged(ChangeFillColor);
    }
}
void RDP::popScissor() {
    if (popStack(scissorStackSize)) {
        state->markChanged(ChangeScissor);
    }
}

void RDP::setExtendedDrawField(uint32_t shift, uint32_t width, uint32_t value) {
    uint32_t mask = ((1u << width) - 1) << shift;
    extendedDrawFlags = (extendedDrawFlags & ~mask) | ((value << shift) & mask);
    state->markChanged(ChangeExtendedDraw);
}

void RDP::setExtendedDrawValue(uint32_t value) {
    extendedDrawValue = value;
    state->markChanged(ChangeExtendedDraw);
}

void RDP::setExtendedDrawValue16(uint16_t value) {
    extendedDrawValue16 = value;
    state->markChanged(ChangeExtendedDraw);
}

void RDP::setTileReplacementHash(uint8_t tile, uint64_t hash) {
    tileReplacementHashes[tile & 7] = hash;
    state->markChanged(ChangeTexture);
}

int32_t RDP::applyOrigin(int32_t x, uint16_t origin) const {
    if (origin >= 2048) {
        return x;
    }
    return x + int32_t((uint32_t(colorImage.width) * origin) >> 8);
}

void RDP::checkFramebufferPair() {
    if (!colorImageChanged && !depthImageChanged) {
        return;
    }
    state->flushDraw();
    state->closeFramebufferPair(colorImageChanged ? CloseColorImage : CloseDepthImage);
    state->workload().addFramebufferPair(colorImage.address, colorImage.fmt, colorImage.siz, colorImage.width,
                                         depthImageAddress);
    colorImageChanged = false;
    depthImageChanged = false;
    state->markChanged(ChangeFramebuffer);
}

} // namespace Prism
