// The RDP setter commands, in display lists (0xC0 + code) and raw RDP lists alike.
#include <cmath>

#include "commands.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism::commands {

namespace g = gbi;
using g::Command;

void rdpSetColorImage(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setColorImage(uint8_t(g::fields::imageFmt.get(c)), uint8_t(g::fields::imageSiz.get(c)),
                             uint16_t(g::fields::imageWidthMinus1.get(c) + 1), c.w1);
}

void rdpSetDepthImage(State& state, const uint8_t*& cursor) { state.rdp->setDepthImage(readCommand(cursor).w1); }

void rdpSetTextureImage(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setTextureImage(uint8_t(g::fields::imageFmt.get(c)), uint8_t(g::fields::imageSiz.get(c)),
                               uint16_t(g::fields::imageWidthMinus1.get(c) + 1), c.w1);
}

void rdpSetCombine(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setCombine((uint64_t(c.w1) << 32) | c.w0);
}

void rdpSetTile(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->setTile(uint8_t(tile.get(c)), uint8_t(tileFmt.get(c)), uint8_t(tileSiz.get(c)),
                       uint16_t(tileLine.get(c)), uint16_t(tileTmem.get(c)), uint8_t(tilePalette.get(c)),
                       uint8_t(tileCmt.get(c)), uint8_t(tileCms.get(c)), uint8_t(tileMaskt.get(c)),
                       uint8_t(tileMasks.get(c)), uint8_t(tileShiftt.get(c)), uint8_t(tileShifts.get(c)));
}

void rdpSetTileSize(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->setTileSize(uint8_t(tile.get(c)), uint16_t(sizeUls.get(c)), uint16_t(sizeUlt.get(c)),
                           uint16_t(sizeLrs.get(c)), uint16_t(sizeLrt.get(c)));
}

void rdpSetFillColor(State& state, const uint8_t*& cursor) { state.rdp->setFillColor(readCommand(cursor).w1); }
void rdpSetFogColor(State& state, const uint8_t*& cursor) { state.rdp->setFogColor(readCommand(cursor).w1); }
void rdpSetBlendColor(State& state, const uint8_t*& cursor) { state.rdp->setBlendColor(readCommand(cursor).w1); }
void rdpSetEnvColor(State& state, const uint8_t*& cursor) { state.rdp->setEnvColor(readCommand(cursor).w1); }

void rdpSetPrimColor(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setPrimColor(uint8_t(g::rdp::primLodFraction.get(c)), uint8_t(g::rdp::primMinLevel.get(c)), c.w1);
}

void rdpSetOtherMode(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setOtherMode(g::rdp::otherModeHigh.get(c), c.w1);
}

void rdpSetPrimDepth(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rdp->setPrimDepth(uint16_t(g::rdp::primDepthZ.get(c)), uint16_t(g::rdp::primDepthDz.get(c)));
}

void rdpSetScissor(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->setScissor(uint8_t(scissorMode.get(c)), int32_t(scissorUlx.get(c)), int32_t(scissorUly.get(c)),
                          int32_t(scissorLrx.get(c)), int32_t(scissorLry.get(c)));
}

void rdpSetConvert(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    int32_t k2 = int32_t((convertK2High.get(c) << 5) | convertK2Low.get(c));
    state.rdp->setConvert(int32_t(convertK0.get(c)), int32_t(convertK1.get(c)), k2, int32_t(convertK3.get(c)),
                          int32_t(convertK4.get(c)), int32_t(convertK5.get(c)));
}

void rdpSetKeyR(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->setKeyR(uint8_t(keyRCenter.get(c)), uint8_t(keyRScale.get(c)), uint16_t(keyRWidth.get(c)));
}

void rdpSetKeyGB(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->setKeyGB(uint8_t(keyGCenter.get(c)), uint8_t(keyGScale.get(c)), uint16_t(keyGWidth.get(c)),
                        uint8_t(keyBCenter.get(c)), uint8_t(keyBScale.get(c)), uint16_t(keyBWidth.get(c)));
}

} // namespace Prism::commands

namespace Prism::commands {

namespace {

// A further 64-bit word of a display-list command; outside game memory it reads as zeros (the
// walk then ends the list at the cursor it reaches).
Command followingCommand(State& state, const uint8_t* cursor, uint32_t index) {
    const uint8_t* at = cursor + 8 * index;
    if (!state.rdram.containsPointer(at, 8)) {
        return {};
    }
    return readCommand(at);
}

void textureRectangle(State& state, const uint8_t*& cursor, bool flip, Command second) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->textureRect(int32_t(rectUlx.get(c)), int32_t(rectUly.get(c)), int32_t(rectLrx.get(c)),
                           int32_t(rectLry.get(c)), uint8_t(tile.get(c)), int16_t(second.w0 >> 16),
                           int16_t(second.w0 & 0xFFFF), int16_t(second.w1 >> 16), int16_t(second.w1 & 0xFFFF), flip);
}

// In a display list s and t come from the next command's w1 and dsdx and dtdy from the one after
// it; both are consumed here, so a half command among them does not run.
void textureRectangleList(State& state, const uint8_t*& cursor, bool flip) {
    Command first = followingCommand(state, cursor, 1), second = followingCommand(state, cursor, 2);
    textureRectangle(state, cursor, flip, {first.w1, second.w1});
    cursor += 16;
}

void textureRectangleS2DEX(State& state, const uint8_t*& cursor, uint8_t rdpHalf1) {
    if (g::opcodeOf(followingCommand(state, cursor, 1)) == rdpHalf1) {
        textureRectangleList(state, cursor, false);
    }
}

} // namespace

void rdpTextureRect(State& state, const uint8_t*& cursor) { textureRectangleList(state, cursor, false); }
void rdpTextureRectFlip(State& state, const uint8_t*& cursor) { textureRectangleList(state, cursor, true); }
void rdpTextureRectS2DEX(State& state, const uint8_t*& cursor) {
    textureRectangleS2DEX(state, cursor, g::s2dex::RDPHALF_1);
}
void rdpTextureRectS2DEX2(State& state, const uint8_t*& cursor) {
    textureRectangleS2DEX(state, cursor, g::s2dex2::RDPHALF_1);
}
void rawTextureRect(State& state, const uint8_t*& cursor) {
    textureRectangle(state, cursor, false, readCommand(cursor + 8));
}
void rawTextureRectFlip(State& state, const uint8_t*& cursor) {
    textureRectangle(state, cursor, true, readCommand(cursor + 8));
}

void rdpFillRect(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->fillRect(int32_t(rectUlx.get(c)), int32_t(rectUly.get(c)), int32_t(rectLrx.get(c)),
                        int32_t(rectLry.get(c)));
}

void rdpLoadTile(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->loadTile(uint8_t(tile.get(c)), uint16_t(sizeUls.get(c)), uint16_t(sizeUlt.get(c)),
                        uint16_t(sizeLrs.get(c)), uint16_t(sizeLrt.get(c)));
}

void rdpLoadBlock(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->loadBlock(uint8_t(tile.get(c)), uint16_t(sizeUls.get(c)), uint16_t(sizeUlt.get(c)),
                         uint16_t(sizeLrs.get(c)), uint16_t(blockDxt.get(c)));
}

void rdpLoadTLUT(State& state, const uint8_t*& cursor) {
    using namespace g::rdp;
    Command c = readCommand(cursor);
    state.rdp->loadTLUT(uint8_t(tile.get(c)), uint16_t(sizeUls.get(c)), uint16_t(sizeUlt.get(c)),
                        uint16_t(sizeLrs.get(c)), uint16_t(sizeLrt.get(c)));
}

void rdpFullSync(State& state, const uint8_t*&) {
    state.endFrame();
    state.raiseDPInterrupt();
}

namespace {

// The 16.16 value of one channel of a coefficient block: four channels per 64-bit word, the
// integer halves in one word and the fraction halves in another.
int32_t channel(const uint8_t* block, uint32_t integerWord, uint32_t fractionWord, uint32_t c) {
    auto half = [&](uint32_t word) {
        Command w = readCommand(block + 8 * word);
        uint32_t v = c < 2 ? w.w0 : w.w1;
        return (c & 1) == 0 ? v >> 16 : v & 0xFFFF;
    };
    return int32_t((half(integerWord) << 16) | half(fractionWord));
}

struct Coefficients {
    float value, dx, de;
};

// A channel's value, x step and edge step of a shade or texture block, as 16.16 numbers.
Coefficients coefficients(const uint8_t* block, uint32_t c) {
    return {float(channel(block, 0, 2, c)) / 65536.0f, float(channel(block, 1, 3, c)) / 65536.0f,
            float(channel(block, 4, 6, c)) / 65536.0f};
}

} // namespace

void rawTriangle(State& state, const uint8_t*& cursor) {
    RDP& rdp = *state.rdp;
    rdp.triangleCommands.clear();
    rdp.triangleCommands.push_back(cursor);
    Command w0 = readCommand(cursor);
    const uint32_t levels = (w0.w0 >> 19) & 7, tile = (w0.w0 >> 16) & 7;
    const bool shade = (w0.w0 & (1u << 26)) != 0, texture = (w0.w0 & (1u << 25)) != 0;
    const bool depth = (w0.w0 & (1u << 24)) != 0;
    const float yl = float(int16_t(w0.w0 & 0xFFFF)) / 4.0f;
    const float ym = float(int16_t(w0.w1 >> 16)) / 4.0f;
    const float yh = float(int16_t(w0.w1 & 0xFFFF)) / 4.0f;
    Command wl = readCommand(cursor + 8), wh = readCommand(cursor + 16);
    const float xl = float(int32_t(wl.w0)) / 65536.0f;
    const float xh = float(int32_t(wh.w0)) / 65536.0f, dxh = float(int32_t(wh.w1)) / 65536.0f;
    const float f = std::floor(yh);
    auto majorX = [&](float y) { return xh + dxh * (y - f); };

    const float e[3] = {yh - f, yl - f, ym - f};
    const float d[3] = {0.0f, 0.0f, xl - majorX(ym)};
    const float x[3] = {majorX(yh), majorX(yl), xl};
    const float y[3] = {yh, yl, ym};
    const uint8_t* next = cursor + 32;
    const uint8_t* shadeBlock = shade ? next : nullptr;
    next += shade ? 64 : 0;
    const uint8_t* textureBlock = texture ? next : nullptr;
    next += texture ? 64 : 0;
    const uint8_t* depthBlock = depth ? next : nullptr;
    const bool perspective = (rdp.otherModeH & (1u << 19)) != 0;

    float positions[12], texcoords[6], colors[12] = {};
    for (int v = 0; v < 3; v++) {
        auto at = [&](const Coefficients& k) { return k.value + k.de * e[v] + k.dx * d[v]; };
        if (shadeBlock != nullptr) {
            for (uint32_t c = 0; c < 4; c++) {
                colors[v * 4 + c] = at(coefficients(shadeBlock, c)) / 255.0f;
            }
        }
        float w = 1.0f;
        texcoords[v * 2] = texcoords[v * 2 + 1] = 0.0f;
        if (textureBlock != nullptr) {
            float s = at(coefficients(textureBlock, 0)), t = at(coefficients(textureBlock, 1));
            if (!perspective) {
                texcoords[v * 2] = s * 1024.0f * 0x1p-14f;
                texcoords[v * 2 + 1] = t * 1024.0f * 0x1p-14f;
            } else {
                float ww = at(coefficients(textureBlock, 2));
                texcoords[v * 2] = s / ww * 1024.0f;
                texcoords[v * 2 + 1] = t / ww * 1024.0f;
                w = 65536000.0f / ww;
            }
        }
        float z = 0.0f;
        if (depthBlock != nullptr) {
            Command z0 = readCommand(depthBlock), z1 = readCommand(depthBlock + 8);
            z = float(int32_t(z0.w0)) * 0x1p-31f + float(int32_t(z1.w0)) * 0x1p-31f * e[v] +
                float(int32_t(z0.w1)) * 0x1p-31f * d[v];
        }
        positions[v * 4] = x[v];
        positions[v * 4 + 1] = y[v];
        positions[v * 4 + 2] = z;
        positions[v * 4 + 3] = w;
    }
    rdp.trianglePositions.assign(positions, positions + 12);
    rdp.triangleTexcoords.assign(texcoords, texcoords + 6);
    rdp.triangleColors.assign(colors, colors + 12);
    rdp.drawTriangles(1, positions, texcoords, colors, uint8_t(tile), uint8_t(levels));
}

} // namespace Prism::commands
