#include "prism/interpreter/gbi.hpp"

#include "commands.hpp"
#include "prism/gbi_encoding.hpp"

namespace Prism {

namespace {

using namespace commands;
namespace g = gbi;

// The RDP commands every table carries: at 0xC0 + code in display lists, at the code itself in
// raw RDP lists. The rectangles take their second word from the next two commands in display
// lists and directly in raw lists.
struct RdpSlot {
    uint8_t opcode; // display-list form
    CommandHandler handler;
    CommandHandler raw = nullptr; // the raw-list form, when it differs
};
const RdpSlot kRdpSlots[] = {
    {g::rdp::TEXRECT, rdpTextureRect, rawTextureRect},             // 0xE4
    {g::rdp::TEXRECTFLIP, rdpTextureRectFlip, rawTextureRectFlip}, // 0xE5
    {g::rdp::RDPLOADSYNC, empty},                                  // 0xE6
    {g::rdp::RDPPIPESYNC, empty},                                  // 0xE7
    {g::rdp::RDPTILESYNC, empty},                                  // 0xE8
    {g::rdp::RDPFULLSYNC, rdpFullSync},                            // 0xE9
    {g::rdp::SETKEYGB, rdpSetKeyGB},                               // 0xEA
    {g::rdp::SETKEYR, rdpSetKeyR},                                 // 0xEB
    {g::rdp::SETCONVERT, rdpSetConvert},                           // 0xEC
    {g::rdp::SETSCISSOR, rdpSetScissor},                           // 0xED
    {g::rdp::SETPRIMDEPTH, rdpSetPrimDepth},                       // 0xEE
    {g::rdp::RDPSETOTHERMODE, rdpSetOtherMode},                    // 0xEF
    {g::rdp::LOADTLUT, rdpLoadTLUT},                               // 0xF0
    {g::rdp::SETTILESIZE, rdpSetTileSize},                         // 0xF2
    {g::rdp::LOADBLOCK, rdpLoadBlock},                             // 0xF3
    {g::rdp::LOADTILE, rdpLoadTile},                               // 0xF4
    {g::rdp::SETTILE, rdpSetTile},                                 // 0xF5
    {g::rdp::FILLRECT, rdpFillRect},                               // 0xF6
    {g::rdp::SETFILLCOLOR, rdpSetFillColor},                       // 0xF7
    {g::rdp::SETFOGCOLOR, rdpSetFogColor},                         // 0xF8
    {g::rdp::SETBLENDCOLOR, rdpSetBlendColor},                     // 0xF9
    {g::rdp::SETPRIMCOLOR, rdpSetPrimColor},                       // 0xFA
    {g::rdp::SETENVCOLOR, rdpSetEnvColor},                         // 0xFB
    {g::rdp::SETCOMBINE, rdpSetCombine},                           // 0xFC
    {g::rdp::SETTIMG, rdpSetTextureImage},                         // 0xFD
    {g::rdp::SETZIMG, rdpSetDepthImage},                           // 0xFE
    {g::rdp::SETCIMG, rdpSetColorImage},                           // 0xFF
};

void fillRdpSlots(GBI& gbi, bool raw) {
    gbi.handlers[0x00] = empty;
    for (const RdpSlot& slot : kRdpSlots) {
        gbi.handlers[raw ? g::rdp::rawCode(slot.opcode) : slot.opcode] =
            raw && slot.raw != nullptr ? slot.raw : slot.handler;
    }
    if (raw) {
        for (uint8_t code = 0x08; code <= 0x0F; code++) {
            gbi.handlers[code] = rawTriangle; // 0x08 to 0x0F: shade, texture, depth by bits 2, 1, 0
        }
    }
}

constexpr uint32_t kF3DConstants[GBIConstantCount] = {0, 1, 0, 2, 0, 4, 2, 0x200, 0x1000, 0x2000, 0x3000};
constexpr uint32_t kF3DEX2Constants[GBIConstantCount] = {0, 4, 0, 2, 0, 1, 0, 0x200000, 0x200, 0x400, 0x600};

void setConstants(GBI& gbi, const uint32_t (&values)[GBIConstantCount]) {
    for (size_t i = 0; i < GBIConstantCount; i++) {
        gbi.constants[i] = values[i];
    }
}

void segmentedImages(GBI& gbi) {
    gbi.handlers[g::rdp::SETTIMG] = setTextureImageSegmented; // 0xFD
    gbi.handlers[g::rdp::SETZIMG] = setDepthImageSegmented;   // 0xFE
    gbi.handlers[g::rdp::SETCIMG] = setColorImageSegmented;   // 0xFF
}

void setupF3D(GBI& gbi) {
    setConstants(gbi, kF3DConstants);
    gbi.taskReset = resetF3D;
    gbi.loadReset = nullptr;
    auto& h = gbi.handlers;
    h[g::f3d::SPNOOP] = spNoop;                       // 0x00
    h[g::f3d::MTX] = matrixF3D;                       // 0x01
    h[g::f3d::MOVEMEM] = moveMemF3D;                  // 0x03
    h[g::f3d::VTX] = vertexF3D;                       // 0x04
    h[g::f3d::DL] = displayList;                      // 0x06
    h[g::f3d::EMPTY_09] = empty;                      // 0x09
    h[g::f3d::RDPHALF_2] = rdpHalf2;                  // 0xB3
    h[g::f3d::RDPHALF_1] = rdpHalf1;                  // 0xB4
    h[g::f3d::TRI2_FROM_QUAD] = quadF3D;              // 0xB5
    h[g::f3d::CLEARGEOMETRYMODE] = clearGeometryMode; // 0xB6
    h[g::f3d::SETGEOMETRYMODE] = setGeometryMode;     // 0xB7
    h[g::f3d::ENDDL] = endDisplayList;                // 0xB8
    h[g::f3d::SETOTHERMODE_L] = otherModeLF3D;        // 0xB9
    h[g::f3d::SETOTHERMODE_H] = otherModeHF3D;        // 0xBA
    h[g::f3d::TEXTURE] = textureF3D;                  // 0xBB
    h[g::f3d::MOVEWORD] = moveWordF3D;                // 0xBC
    h[g::f3d::POPMTX] = popMatrixF3D;                 // 0xBD
    h[g::f3d::CULLDL] = empty;                        // 0xBE
    h[g::f3d::TRI1] = triangleF3D;                    // 0xBF
    h[g::f3d::NOOP] = empty;                          // 0xC0
    segmentedImages(gbi);
}

void setupF3DGE007(GBI& gbi) {
    setupF3D(gbi);
    gbi.handlers[g::f3d::GE007_TRI4] = fourTriangles;   // 0xB1
    gbi.handlers[g::f3d::GE007_MOVEWORD] = moveWordF3D; // 0xBD, in place of G_POPMTX
}

void setupF3DPD(GBI& gbi) {
    setupF3D(gbi);
    gbi.handlers[g::f3d::VTX] = vertexPD;                            // 0x04
    gbi.handlers[g::f3d::PD_VTX_COLOR_BASE] = vertexColorBasePD;     // 0x07
    gbi.handlers[g::f3d::PD_TRI4] = fourTriangles;                   // 0xB1
}

void setupF3DWaveRace(GBI& gbi) {
    setupF3D(gbi);
    auto& h = gbi.handlers;
    h[g::f3d::WR_EMPTY_B4] = empty;              // 0xB4
    h[g::f3d::WR_RDPHALF_1] = rdpHalf1;          // 0xB3
    h[g::f3d::WR_RDPHALF_2] = rdpHalf2;          // 0xB2
    h[g::f3d::VTX] = vertexWaveRace;             // 0x04
    h[g::f3d::TRI1] = triangleWaveRace;          // 0xBF
    h[g::f3d::WR_TRI2] = twoTrianglesWaveRace;   // 0xB1
    h[g::f3d::TRI2_FROM_QUAD] = quadWaveRace;    // 0xB5
}

// F3DEX keeps the F3D table but for its vertex and triangle forms and its added commands.
void setupF3DEX(GBI& gbi) {
    setupF3D(gbi);
    gbi.loadReset = resetF3D;
    auto& h = gbi.handlers;
    h[g::f3dex::VTX] = vertexF3DEX;          // 0x04
    h[g::f3dex::LOAD_UCODE] = loadUcode;     // 0xAF
    h[g::f3dex::BRANCH_Z] = branchZ;         // 0xB0
    h[g::f3dex::TRI2] = twoTrianglesF3DEX;   // 0xB1
    h[g::f3dex::MODIFYVTX] = modifyVertex;   // 0xB2
    h[g::f3dex::QUAD] = quadF3DEX;           // 0xB5
    h[g::f3dex::TRI1] = triangleF3DEX;       // 0xBF
}

void setupF3DEX2(GBI& gbi) {
    setConstants(gbi, kF3DEX2Constants);
    gbi.taskReset = resetF3DEX2;
    gbi.loadReset = resetF3DEX2;
    auto& h = gbi.handlers;
    h[g::f3dex2::VTX] = vertexF3DEX2;                     // 0x01
    h[g::f3dex2::MODIFYVTX] = modifyVertex;               // 0x02
    h[g::f3dex2::CULLDL] = empty;                         // 0x03
    h[g::f3dex2::BRANCH_Z] = branchZ;                     // 0x04
    h[g::f3dex2::TRI1] = triangleF3DEX2;                  // 0x05
    h[g::f3dex2::TRI2] = twoTrianglesF3DEX2;              // 0x06
    h[g::f3dex2::QUAD] = twoTrianglesF3DEX2;              // 0x07
    h[g::f3dex2::EMPTY_08] = empty;                       // 0x08
    h[g::f3dex2::SPECIAL_H] = specialH;                   // 0xD5
    h[g::f3dex2::EMPTY_D6] = empty;                       // 0xD6
    h[g::f3dex2::TEXTURE] = textureF3DEX2;                // 0xD7
    h[g::f3dex2::POPMTX] = popMatrixF3DEX2;               // 0xD8
    h[g::f3dex2::GEOMETRYMODE] = geometryModeF3DEX2;      // 0xD9
    h[g::f3dex2::MTX] = matrixF3DEX2;                     // 0xDA
    h[g::f3dex2::MOVEWORD] = moveWordF3DEX2;              // 0xDB
    h[g::f3dex2::MOVEMEM] = moveMemF3DEX2;                // 0xDC
    h[g::f3dex2::LOAD_UCODE] = loadUcode;                 // 0xDD
    h[g::f3dex2::DL] = displayList;                       // 0xDE
    h[g::f3dex2::ENDDL] = endDisplayList;                 // 0xDF
    h[g::f3dex2::SPNOOP] = spNoop;                        // 0xE0
    h[g::f3dex2::RDPHALF_1] = rdpHalf1;                   // 0xE1
    h[g::f3dex2::SETOTHERMODE_L] = otherModeLF3DEX2;      // 0xE2
    h[g::f3dex2::SETOTHERMODE_H] = otherModeHF3DEX2;      // 0xE3
    h[g::f3dex2::RDPSETOTHERMODE] = rdpSetOtherModeRSP;   // 0xEF
    h[g::f3dex2::RDPHALF_2] = rdpHalf2;                   // 0xF1
    segmentedImages(gbi);
}

void setupF3DZEX2(GBI& gbi) {
    setupF3DEX2(gbi);
    gbi.handlers[g::f3dex2::ZEX_BRANCH_W] = branchW; // 0x04
}

void setupL3DEX2(GBI& gbi) {
    setupF3DEX2(gbi);
    gbi.handlers[g::f3dex2::EMPTY_08] = empty; // 0x08
}

void setupS2DEX(GBI& gbi) {
    setConstants(gbi, kF3DConstants);
    gbi.taskReset = resetS2DEX;
    gbi.loadReset = nullptr;
    auto& h = gbi.handlers;
    h[g::s2dex::SPNOOP] = spNoop;                 // 0x00
    h[g::s2dex::BG_1CYC] = bg1Cycle;              // 0x01
    h[g::s2dex::BG_COPY] = bgCopy;                // 0x02
    h[g::s2dex::DL] = displayList;                // 0x06
    h[g::s2dex::LOAD_UCODE] = loadUcode;          // 0xAF
    h[g::s2dex::OBJ_RENDERMODE] = objRenderMode;  // 0xB1
    h[g::s2dex::RDPHALF_2] = rdpHalf2;            // 0xB3
    h[g::s2dex::RDPHALF_1] = rdpHalf1;            // 0xB4
    h[g::s2dex::ENDDL] = endDisplayList;          // 0xB8
    h[g::s2dex::SETOTHERMODE_L] = otherModeLF3D;  // 0xB9
    h[g::s2dex::SETOTHERMODE_H] = otherModeHF3D;  // 0xBA
    h[g::s2dex::MOVEWORD] = moveWordS2DEX;        // 0xBC
    h[g::s2dex::OBJ_LOADTXTR] = objLoadTexture;   // 0xC1
    h[g::s2dex::OBJ_LDTX_SPRITE] = objLoadTexture; // 0xC2
    h[g::s2dex::OBJ_LDTX_RECT] = objLoadTexture;  // 0xC3
    h[g::s2dex::OBJ_LDTX_RECT_R] = objLoadTexture; // 0xC4
    h[g::rdp::TEXRECT] = rdpTextureRectS2DEX;     // 0xE4
    segmentedImages(gbi);
}

void setupS2DEX2(GBI& gbi) {
    setConstants(gbi, kF3DEX2Constants);
    gbi.taskReset = resetS2DEX2;
    gbi.loadReset = resetS2DEX2;
    auto& h = gbi.handlers;
    h[g::s2dex2::OBJ_LOADTXTR] = objLoadTexture;      // 0x05
    h[g::s2dex2::OBJ_LDTX_SPRITE] = objLoadTexture;   // 0x06
    h[g::s2dex2::OBJ_LDTX_RECT] = objLoadTexture;     // 0x07
    h[g::s2dex2::OBJ_LDTX_RECT_R] = objLoadTexture;   // 0x08
    h[g::s2dex2::BG_1CYC] = bg1Cycle;                 // 0x09
    h[g::s2dex2::BG_COPY] = bgCopy;                   // 0x0A
    h[g::s2dex2::OBJ_RENDERMODE] = objRenderMode;     // 0x0B
    h[g::s2dex2::MOVEWORD] = moveWordS2DEX2;          // 0xDB
    h[g::s2dex2::LOAD_UCODE] = loadUcode;             // 0xDD
    h[g::s2dex2::DL] = displayList;                   // 0xDE
    h[g::s2dex2::ENDDL] = endDisplayList;             // 0xDF
    h[g::s2dex2::SPNOOP] = spNoop;                    // 0xE0
    h[g::s2dex2::RDPHALF_1] = rdpHalf1;               // 0xE1
    h[g::s2dex2::SETOTHERMODE_L] = otherModeLF3DEX2;  // 0xE2
    h[g::s2dex2::SETOTHERMODE_H] = otherModeHF3DEX2;  // 0xE3
    h[g::s2dex2::RDPSETOTHERMODE] = rdpSetOtherModeRSP; // 0xEF
    h[g::s2dex2::RDPHALF_2] = rdpHalf2;               // 0xF1
    h[g::rdp::TEXRECT] = rdpTextureRectS2DEX2;        // 0xE4
    segmentedImages(gbi);
}

} // namespace

GBITable::GBITable() = default;

GBI& GBITable::build(GBIFamily family) {
    GBI& gbi = at(family);
    if (gbi.family != GBIFamily::None) {
        return gbi;
    }
    gbi = GBI{};
    gbi.family = family;
    fillRdpSlots(gbi, false);
    switch (family) {
    case GBIFamily::None:
    case GBIFamily::RDP: break;
    case GBIFamily::F3D: setupF3D(gbi); break;
    case GBIFamily::F3DGE007: setupF3DGE007(gbi); break;
    case GBIFamily::F3DPD: setupF3DPD(gbi); break;
    case GBIFamily::F3DWaveRace: setupF3DWaveRace(gbi); break;
    case GBIFamily::F3DEX: setupF3DEX(gbi); break;
    case GBIFamily::F3DEX2: setupF3DEX2(gbi); break;
    case GBIFamily::F3DZEX2: setupF3DZEX2(gbi); break;
    case GBIFamily::S2DEX: setupS2DEX(gbi); break;
    case GBIFamily::S2DEX2: setupS2DEX2(gbi); break;
    case GBIFamily::L3DEX2: setupL3DEX2(gbi); break;
    }
    return gbi;
}

GBI& GBITable::rawRDP() {
    GBI& gbi = at(GBIFamily::RDP);
    if (gbi.family != GBIFamily::RDP) {
        gbi = GBI{};
        gbi.family = GBIFamily::RDP;
        fillRdpSlots(gbi, true);
    }
    return gbi;
}

} // namespace Prism
