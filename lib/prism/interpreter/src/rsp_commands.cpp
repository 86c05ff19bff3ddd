// The RSP command handlers of the F3D, F3DEX and F3DEX2 families and their variants: each
// decodes its fields as its family packs them (prism/gbi_encoding.hpp) and calls one operation
// of the RSP or the State. Flow-control commands move the cursor.
#include <algorithm>

#include "commands.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism::commands {

namespace g = gbi;
using g::Command;

namespace {
int16_t s16(uint32_t v) { return int16_t(uint16_t(v)); }
} // namespace

// Flow control.

void empty(State&, const uint8_t*&) {}

void displayList(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    if (g::fields::dlNoPush.get(c) == 0) {
        state.pushDisplayList(cursor);
    }
    uint32_t target = state.rsp->fromSegmentedMasked(c.w1);
    state.recordCall(cursor, target, g::opcodeOf(c));
    cursor = state.rdram.base() + target - 8;
}

void endDisplayList(State& state, const uint8_t*& cursor) {
    const uint8_t* back = state.popDisplayList();
    state.recordCall(cursor, back == nullptr ? 0 : state.rdram.offsetOf(back), g::opcodeOf(readCommand(cursor)));
    cursor = back;
}

void branchZ(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    const uint8_t* at = cursor;
    state.rsp->branchZ(state.rdpHalf1, g::fields::branchZVertex.get(c), c.w1, cursor);
    if (cursor != at) {
        state.recordCall(at, state.rdram.offsetOf(cursor) + 8, g::opcodeOf(c));
    }
}

void branchW(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    const uint8_t* at = cursor;
    state.rsp->branchW(state.rdpHalf1, g::fields::branchWVertex.get(c), c.w1, cursor);
    if (cursor != at) {
        state.recordCall(at, state.rdram.offsetOf(cursor) + 8, g::opcodeOf(c));
    }
}

void loadUcode(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.recordCall(cursor, c.w1, g::opcodeOf(c));
    state.interpreter->loadUCode(c.w1, state.rdpHalf1, false);
}

void rdpHalf1(State& state, const uint8_t*& cursor) { state.rdpHalf1 = readCommand(cursor).w1; }
void rdpHalf2(State& state, const uint8_t*& cursor) { state.rdpHalf2 = readCommand(cursor).w1; }

// Matrices.

void matrixF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->matrix(c.w1, uint8_t(g::f3d::mtxParams.get(c)));
}

void matrixF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    // The family stores the push bit inverted.
    state.rsp->matrix(c.w1, uint8_t(g::f3dex2::mtxParams.get(c) ^ state.rsp->pushFlag));
}

void popMatrixF3D(State& state, const uint8_t*& cursor) {
    // Only the model-view stack pops; a projection pop does nothing.
    if (readCommand(cursor).w1 == 0) {
        state.rsp->popMatrix(1);
    }
}

void popMatrixF3DEX2(State& state, const uint8_t*& cursor) { state.rsp->popMatrix(readCommand(cursor).w1 >> 6); }

void specialH(State& state, const uint8_t*& cursor) {
    const GBI* gbi = state.interpreter != nullptr ? state.interpreter->currentGBI() : nullptr;
    if (g::f3dex2::specialArgument.get(readCommand(cursor)) == 1 && gbi != nullptr && gbi->flags.hVariant) {
        state.rsp->updateModelViewProj();
    }
}

// Vertices.

void vertexF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->loadVertices(c.w1, g::f3d::vtxCountMinus1.get(c) + 1, g::f3d::vtxFirst.get(c));
}

void vertexF3DEX(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->loadVertices(c.w1, g::f3dex::vtxCount.get(c), g::f3dex::vtxFirst.get(c));
}

void vertexF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t count = g::f3dex2::vtxCount.get(c);
    // first = end - count; an end below the count wraps and the load is refused.
    state.rsp->loadVertices(c.w1, count, g::f3dex2::vtxEnd.get(c) - count);
}

void vertexPD(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->loadVerticesIndexedColor(c.w1, g::f3d::vtxCountMinus1.get(c) + 1, g::f3d::vtxFirst.get(c));
}

void vertexWaveRace(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->loadVertices(c.w1, g::f3d::wrVtxCount.get(c), g::f3d::wrVtxFirstTimes5.get(c) / 5);
}

void vertexColorBasePD(State& state, const uint8_t*& cursor) {
    state.rsp->setVertexColorBase(readCommand(cursor).w1);
}

void modifyVertex(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->modifyVertex(uint16_t(g::fields::modifyVertex.get(c)), uint16_t(g::fields::modifyWhere.get(c)), c.w1);
}

// Triangles.

void triangleF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3d::tri1A.get(c) / 10, g::f3d::tri1B.get(c) / 10, g::f3d::tri1C.get(c) / 10);
}

void quadF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t a = g::f3d::quadA.get(c) / 10, b = g::f3d::quadB.get(c) / 10;
    uint32_t cc = g::f3d::quadC.get(c) / 10, d = g::f3d::quadD.get(c) / 10;
    state.rsp->drawTriangle(a, b, cc);
    state.rsp->drawTriangle(a, cc, d);
}

void triangleF3DEX(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3dex::triA.get(c), g::f3dex::triB.get(c), g::f3dex::triC.get(c));
}

void twoTrianglesF3DEX(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3dex::tri2A0.get(c), g::f3dex::tri2B0.get(c), g::f3dex::tri2C0.get(c));
    state.rsp->drawTriangle(g::f3dex::triA.get(c), g::f3dex::triB.get(c), g::f3dex::triC.get(c));
}

void quadF3DEX(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t a = g::f3dex::quadA.get(c), b = g::f3dex::quadB.get(c);
    uint32_t cc = g::f3dex::quadC.get(c), d = g::f3dex::quadD.get(c);
    state.rsp->drawTriangle(a, b, cc);
    state.rsp->drawTriangle(a, cc, d);
}

void triangleF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3dex2::triA0.get(c), g::f3dex2::triB0.get(c), g::f3dex2::triC0.get(c));
}

void twoTrianglesF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3dex2::triA0.get(c), g::f3dex2::triB0.get(c), g::f3dex2::triC0.get(c));
    state.rsp->drawTriangle(g::f3dex2::triA1.get(c), g::f3dex2::triB1.get(c), g::f3dex2::triC1.get(c));
}

void triangleWaveRace(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->drawTriangle(g::f3d::tri1A.get(c) / 5, g::f3d::tri1B.get(c) / 5, g::f3d::tri1C.get(c) / 5);
}

void twoTrianglesWaveRace(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    auto byte = [](uint32_t w, int shift) { return ((w >> shift) & 0xFF) / 5; };
    state.rsp->drawTriangle(byte(c.w0, 16), byte(c.w0, 8), byte(c.w0, 0));
    state.rsp->drawTriangle(byte(c.w1, 16), byte(c.w1, 8), byte(c.w1, 0));
}

void quadWaveRace(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t a = g::f3d::quadA.get(c) / 5, b = g::f3d::quadB.get(c) / 5;
    uint32_t cc = g::f3d::quadC.get(c) / 5, d = g::f3d::quadD.get(c) / 5;
    state.rsp->drawTriangle(a, b, cc);
    state.rsp->drawTriangle(a, cc, d);
}

// Up to four triangles: the k-th takes its first two slots from byte k of w1 and its third from
// nibble k of w0; the command ends at the first byte of w1 above which w1 is zero.
void fourTriangles(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t a = c.w1, b = c.w0;
    if (a == 0) {
        return;
    }
    while (true) {
        state.rsp->drawTriangle(a & 0xF, (a >> 4) & 0xF, b & 0xF);
        if (a < 256) {
            break;
        }
        a >>= 8;
        b >>= 4;
    }
}

// Move word and move memory.

namespace {

void moveWord(State& state, uint32_t index, uint32_t offset, uint32_t value, bool f3dex2, uint32_t segment,
              bool ignoreFog) {
    RSP& rsp = *state.rsp;
    switch (index) {
    case g::moveword::MATRIX:
        if (f3dex2) {
            rsp.insertMatrix(uint16_t(offset), value);
        }
        break;
    case g::moveword::NUMLIGHT: rsp.setLightCount(f3dex2 ? value / 24 : uint8_t((value >> 5) - 1)); break;
    case g::moveword::CLIP: rsp.setClipRatio((offset - 4) >> 3, s16(value)); break;
    case g::moveword::SEGMENT: rsp.setSegment(segment, value); break;
    case g::moveword::FOG:
        if (!ignoreFog) {
            rsp.setFog(s16(value >> 16), s16(value));
        }
        break;
    case g::moveword::LIGHTCOL: rsp.setLightColor(f3dex2 ? offset / 24 : offset >> 5, value); break;
    case g::moveword::POINTS:
        if (f3dex2) {
            rsp.setForceMatrixFlag(value == 0 ? 1 : 0);
        } else {
            rsp.modifyVertex(uint16_t(offset / 40), uint16_t(offset % 40), value);
        }
        break;
    case g::moveword::PERSPNORM:
        if (f3dex2) {
            rsp.setPerspNorm(value);
        }
        break;
    default: break;
    }
}

} // namespace

void moveWordF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    moveWord(state, g::f3d::moveWordIndex.get(c), g::f3d::moveWordOffset.get(c), c.w1, false,
             g::f3d::moveWordSegment.get(c), false);
}

void moveWordF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    moveWord(state, g::f3dex2::moveWordIndex.get(c), g::f3dex2::moveWordOffset.get(c), c.w1, true,
             g::f3dex2::moveWordSegment.get(c), false);
}

void moveWordS2DEX(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    moveWord(state, g::f3d::moveWordIndex.get(c), g::f3d::moveWordOffset.get(c), c.w1, false,
             g::f3d::moveWordSegment.get(c), true);
}

void moveWordS2DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    moveWord(state, g::f3dex2::moveWordIndex.get(c), g::f3dex2::moveWordOffset.get(c), c.w1, true,
             g::f3dex2::moveWordSegment.get(c), true);
}

void moveMemF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    RSP& rsp = *state.rsp;
    uint32_t index = g::f3d::moveMemIndex.get(c);
    if (index == g::f3d::MV_VIEWPORT) {
        rsp.setViewport(c.w1);
    } else if (index == g::f3d::MV_LOOKATY) {
        rsp.setLookAt(1, c.w1);
    } else if (index == g::f3d::MV_LOOKATX) {
        rsp.setLookAt(0, c.w1);
    } else if (index >= g::f3d::MV_L0 && index <= 0x94 && (index & 1) == 0) {
        rsp.setLight((index - g::f3d::MV_L0) / 2, c.w1);
    } else if (index == g::f3d::MV_MATRIX_1) {
        rsp.forceMatrix(c.w1);
        // A forced matrix is four move-memory commands: the three that follow are skipped,
        // whatever they are.
        cursor += 24;
    }
}

void moveMemF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    RSP& rsp = *state.rsp;
    uint32_t index = g::f3dex2::moveMemIndex.get(c);
    uint32_t offset = (g::f3dex2::moveMemOffset8.get(c) * 8) & 0xFF;
    if (index == g::f3dex2::MV_VIEWPORT) {
        rsp.setViewport(c.w1);
    } else if (index == g::f3dex2::MV_LIGHT) {
        if ((offset & 0xF0) < 0x30) {
            rsp.setLookAt(offset / 24, c.w1);
        } else {
            rsp.setLight(offset / 24 - 2, c.w1);
        }
    } else if (index == g::f3dex2::MV_MATRIX) {
        rsp.forceMatrix(c.w1);
    }
}

// Modes and texture.

void setGeometryMode(State& state, const uint8_t*& cursor) { state.rsp->setGeometryMode(readCommand(cursor).w1); }
void clearGeometryMode(State& state, const uint8_t*& cursor) { state.rsp->clearGeometryMode(readCommand(cursor).w1); }

void geometryModeF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->modifyGeometryMode(g::f3dex2::geometryClear.get(c), c.w1);
}

void otherModeLF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setOtherModeL(g::f3d::otherModeLength.get(c), g::f3d::otherModeShift.get(c), c.w1);
}

void otherModeHF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setOtherModeH(g::f3d::otherModeLength.get(c), g::f3d::otherModeShift.get(c), c.w1);
}

namespace {
// The F3DEX2 form codes (32 - shift - length, length - 1).
void otherModeF3DEX2(State& state, const uint8_t* cursor, bool high) {
    Command c = readCommand(cursor);
    uint32_t coded = g::f3dex2::otherModeLengthMinus1.get(c);
    int32_t shift = 31 - int32_t(coded) - int32_t(g::f3dex2::otherModeShift.get(c));
    uint32_t length = coded + 1;
    uint32_t s = shift > 0 ? uint32_t(shift) : 0;
    if (high) {
        state.rsp->setOtherModeH(length, s, c.w1);
    } else {
        state.rsp->setOtherModeL(length, s, c.w1);
    }
}
} // namespace

void otherModeLF3DEX2(State& state, const uint8_t*& cursor) { otherModeF3DEX2(state, cursor, false); }
void otherModeHF3DEX2(State& state, const uint8_t*& cursor) { otherModeF3DEX2(state, cursor, true); }

void rdpSetOtherModeRSP(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setOtherMode(g::rdp::otherModeHigh.get(c), c.w1);
}

void textureF3D(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setTexture(uint8_t(g::f3d::textureTile.get(c)), uint8_t(g::f3d::textureLevels.get(c)),
                          uint8_t(g::f3d::textureOn.get(c)), uint16_t(g::f3d::textureS.get(c)),
                          uint16_t(g::f3d::textureT.get(c)));
}

void textureF3DEX2(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setTexture(uint8_t(g::f3d::textureTile.get(c)), uint8_t(g::f3d::textureLevels.get(c)),
                          uint8_t(g::f3dex2::textureOn.get(c)), uint16_t(g::f3d::textureS.get(c)),
                          uint16_t(g::f3d::textureT.get(c)));
}

// Images through the segment table.

void setColorImageSegmented(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setColorImage(uint8_t(g::fields::imageFmt.get(c)), uint8_t(g::fields::imageSiz.get(c)),
                             uint16_t(g::fields::imageWidthMinus1.get(c) + 1), c.w1);
}

void setDepthImageSegmented(State& state, const uint8_t*& cursor) { state.rsp->setDepthImage(readCommand(cursor).w1); }

void setTextureImageSegmented(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    state.rsp->setTextureImage(uint8_t(g::fields::imageFmt.get(c)), uint8_t(g::fields::imageSiz.get(c)),
                               uint16_t(g::fields::imageWidthMinus1.get(c) + 1), c.w1);
}

// Reset hooks.

void resetF3D(State& state) {
    state.rsp->setLookAtAxes({0, 1, 0}, {1, 0, 0});
    state.rsp->setFog(256, 0);
}

void resetF3DEX2(State& state) { state.rsp->setClipRatioAll(2); }

void resetS2DEX(State& state) { state.rsp->objRenderMode = 0; }

void resetS2DEX2(State& state) {
    RSP& rsp = *state.rsp;
    rsp.objRenderMode = 0;
    std::fill(std::begin(rsp.objectBuffer), std::end(rsp.objectBuffer), uint8_t(0));
    std::fill(std::begin(rsp.objectTextureStatus), std::end(rsp.objectTextureStatus), 0u);
    rsp.objectLoadMarker = 128;
}

} // namespace Prism::commands
