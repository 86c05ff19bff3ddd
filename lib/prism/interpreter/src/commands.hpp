#pragma once
// The command handlers the family tables install (gbi.cpp). Each decodes its words as its
// family's GBI packs them and calls one operation of the RSP, the RDP or the State.
#include <cstdint>
#include <cstring>

#include "prism/gbi_encoding.hpp"
#include "prism/interpreter/gbi.hpp"

namespace Prism {

class State;

inline gbi::Command readCommand(const uint8_t* cursor) {
    gbi::Command c;
    std::memcpy(&c.w0, cursor, 4);
    std::memcpy(&c.w1, cursor + 4, 4);
    return c;
}

namespace commands {

// Flow control and half words (every family that lists them).
void empty(State&, const uint8_t*&);
void spNoop(State&, const uint8_t*&);
void displayList(State&, const uint8_t*&);
void endDisplayList(State&, const uint8_t*&);
void branchZ(State&, const uint8_t*&);
void branchW(State&, const uint8_t*&);
void loadUcode(State&, const uint8_t*&);
void rdpHalf1(State&, const uint8_t*&);
void rdpHalf2(State&, const uint8_t*&);

// Matrices.
void matrixF3D(State&, const uint8_t*&);
void matrixF3DEX2(State&, const uint8_t*&);
void popMatrixF3D(State&, const uint8_t*&);
void popMatrixF3DEX2(State&, const uint8_t*&);
void specialH(State&, const uint8_t*&);

// Vertices.
void vertexF3D(State&, const uint8_t*&);
void vertexF3DEX(State&, const uint8_t*&);
void vertexF3DEX2(State&, const uint8_t*&);
void vertexPD(State&, const uint8_t*&);
void vertexWaveRace(State&, const uint8_t*&);
void vertexColorBasePD(State&, const uint8_t*&);
void modifyVertex(State&, const uint8_t*&);

// Triangles.
void triangleF3D(State&, const uint8_t*&);
void quadF3D(State&, const uint8_t*&);
void triangleF3DEX(State&, const uint8_t*&);
void twoTrianglesF3DEX(State&, const uint8_t*&);
void quadF3DEX(State&, const uint8_t*&);
void triangleF3DEX2(State&, const uint8_t*&);
void twoTrianglesF3DEX2(State&, const uint8_t*&);
void triangleWaveRace(State&, const uint8_t*&);
void twoTrianglesWaveRace(State&, const uint8_t*&);
void quadWaveRace(State&, const uint8_t*&);
void fourTriangles(State&, const uint8_t*&);

// Move word and move memory.
void moveWordF3D(State&, const uint8_t*&);
void moveWordF3DEX2(State&, const uint8_t*&);
void moveWordS2DEX(State&, const uint8_t*&);
void moveWordS2DEX2(State&, const uint8_t*&);
void moveMemF3D(State&, const uint8_t*&);
void moveMemF3DEX2(State&, const uint8_t*&);

// Modes and texture.
void setGeometryMode(State&, const uint8_t*&);
void clearGeometryMode(State&, const uint8_t*&);
void geometryModeF3DEX2(State&, const uint8_t*&);
void otherModeLF3D(State&, const uint8_t*&);
void otherModeHF3D(State&, const uint8_t*&);
void otherModeLF3DEX2(State&, const uint8_t*&);
void otherModeHF3DEX2(State&, const uint8_t*&);
void rdpSetOtherModeRSP(State&, const uint8_t*&);
void textureF3D(State&, const uint8_t*&);
void textureF3DEX2(State&, const uint8_t*&);

// Images through the RSP's segment table.
void setColorImageSegmented(State&, const uint8_t*&);
void setDepthImageSegmented(State&, const uint8_t*&);
void setTextureImageSegmented(State&, const uint8_t*&);

// RDP commands (display-list opcode 0xC0 + code, or the code itself in raw lists).
void rdpSetColorImage(State&, const uint8_t*&);
void rdpSetDepthImage(State&, const uint8_t*&);
void rdpSetTextureImage(State&, const uint8_t*&);
void rdpSetCombine(State&, const uint8_t*&);
void rdpSetTile(State&, const uint8_t*&);
void rdpSetTileSize(State&, const uint8_t*&);
void rdpSetFillColor(State&, const uint8_t*&);
void rdpSetFogColor(State&, const uint8_t*&);
void rdpSetBlendColor(State&, const uint8_t*&);
void rdpSetPrimColor(State&, const uint8_t*&);
void rdpSetEnvColor(State&, const uint8_t*&);
void rdpSetOtherMode(State&, const uint8_t*&);
void rdpSetPrimDepth(State&, const uint8_t*&);
void rdpSetScissor(State&, const uint8_t*&);
void rdpSetConvert(State&, const uint8_t*&);
void rdpSetKeyR(State&, const uint8_t*&);
void rdpSetKeyGB(State&, const uint8_t*&);
void rdpFillRect(State&, const uint8_t*&);
void rdpTextureRect(State&, const uint8_t*&);     // display lists: s, t, dsdx, dtdy from the next two
void rdpTextureRectFlip(State&, const uint8_t*&);
void rdpTextureRectS2DEX(State&, const uint8_t*&);  // only before the family's RDPHALF_1
void rdpTextureRectS2DEX2(State&, const uint8_t*&);
void rawTextureRect(State&, const uint8_t*&);     // raw lists: the second 64-bit word follows
void rawTextureRectFlip(State&, const uint8_t*&);
void rawTriangle(State&, const uint8_t*&);
void rdpLoadTile(State&, const uint8_t*&);
void rdpLoadBlock(State&, const uint8_t*&);
void rdpLoadTLUT(State&, const uint8_t*&);
void rdpFullSync(State&, const uint8_t*&);

// S2DEX backgrounds and object textures.
void bgCopy(State&, const uint8_t*&);
void bg1Cycle(State&, const uint8_t*&);
void objRenderMode(State&, const uint8_t*&);
void objLoadTexture(State&, const uint8_t*&);

// The renderer's extended commands, whatever the family.
void extendedCommand(State&, const uint8_t*&);

// Reset hooks.
void resetF3D(State&);
void resetF3DEX2(State&);
void resetS2DEX(State&);
void resetS2DEX2(State&);

} // namespace commands
} // namespace Prism
