// The RDP setter commands, in display lists (0xC0 + code) and raw RDP lists alike.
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
