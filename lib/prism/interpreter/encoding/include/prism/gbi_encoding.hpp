#pragma once
// The display-list encodings of the microcode families the interpreter knows: opcodes and the
// bit fields of every command, as the public GBI of each family packs them. One table serves
// the interpreter's handlers (decoding) and the tests' list builders and decoders (encoding).
//
// Header only and free of the renderer's types, so test code of other libraries may use it.
// A command is two 32-bit words, w0 (opcode in bits 31..24) and w1, each one host-order word
// of game memory; a field w0[s:n] is the n bits of w0 from bit s.
#include <cstdint>

namespace Prism::gbi {

struct Command {
    uint32_t w0 = 0;
    uint32_t w1 = 0;
    constexpr bool operator==(const Command&) const = default;
};

// A bit field of one command word.
struct Field {
    uint8_t word;  // 0: w0, 1: w1
    uint8_t shift;
    uint8_t width;

    constexpr uint32_t mask() const { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }
    constexpr uint32_t get(uint32_t w0, uint32_t w1) const { return ((word == 0 ? w0 : w1) >> shift) & mask(); }
    constexpr uint32_t get(const Command& c) const { return get(c.w0, c.w1); }
    constexpr void put(Command& c, uint32_t value) const {
        uint32_t& w = word == 0 ? c.w0 : c.w1;
        w = (w & ~(mask() << shift)) | ((value & mask()) << shift);
    }
};
constexpr Field w0(uint8_t shift, uint8_t width) { return {0, shift, width}; }
constexpr Field w1(uint8_t shift, uint8_t width) { return {1, shift, width}; }

inline constexpr Field opcodeField = w0(24, 8);
inline constexpr Field wholeW1 = w1(0, 32);

constexpr Command command(uint8_t opcode, uint32_t w0Low = 0, uint32_t w1Value = 0) {
    return {(uint32_t(opcode) << 24) | (w0Low & 0xFFFFFFu), w1Value};
}
constexpr uint8_t opcodeOf(const Command& c) { return uint8_t(c.w0 >> 24); }

// Fields shared by several families.
namespace fields {
inline constexpr Field dlNoPush = w0(16, 1);          // G_DL: 1 = branch without pushing
inline constexpr Field imageFmt = w0(21, 3);          // G_SETCIMG / G_SETTIMG
inline constexpr Field imageSiz = w0(19, 2);
inline constexpr Field imageWidthMinus1 = w0(0, 12);
inline constexpr Field branchZVertex = w0(1, 11);     // G_BRANCH_Z of F3DEX and F3DEX2
inline constexpr Field branchWVertex = w0(1, 7);      // 0x04 of F3DZEX2
inline constexpr Field modifyVertex = w0(1, 15);      // G_MODIFYVTX
inline constexpr Field modifyWhere = w0(16, 8);
inline constexpr Field controlMarker = w0(0, 24);     // G_SPNOOP: 0x525464 marks the renderer's control no-op
inline constexpr Field controlCode = w1(28, 4);
inline constexpr Field controlArgument = w1(0, 28);
inline constexpr uint32_t controlMarkerValue = 0x525464;
} // namespace fields

// F3D (SDK 2.0) and its variants F3DGE007, F3DPD and F3DWaveRace.
namespace f3d {
inline constexpr uint8_t SPNOOP = 0x00, MTX = 0x01, MOVEMEM = 0x03, VTX = 0x04, DL = 0x06, EMPTY_09 = 0x09,
                         RDPHALF_2 = 0xB3, RDPHALF_1 = 0xB4, TRI2_FROM_QUAD = 0xB5, CLEARGEOMETRYMODE = 0xB6,
                         SETGEOMETRYMODE = 0xB7, ENDDL = 0xB8, SETOTHERMODE_L = 0xB9, SETOTHERMODE_H = 0xBA,
                         TEXTURE = 0xBB, MOVEWORD = 0xBC, POPMTX = 0xBD, CULLDL = 0xBE, TRI1 = 0xBF, NOOP = 0xC0;
inline constexpr uint8_t GE007_TRI4 = 0xB1, GE007_MOVEWORD = 0xBD;
inline constexpr uint8_t PD_VTX_COLOR_BASE = 0x07, PD_TRI4 = 0xB1;
inline constexpr uint8_t WR_TRI2 = 0xB1, WR_RDPHALF_2 = 0xB2, WR_RDPHALF_1 = 0xB3, WR_EMPTY_B4 = 0xB4;

inline constexpr Field mtxParams = w0(16, 8);
inline constexpr Field vtxCountMinus1 = w0(20, 4);
inline constexpr Field vtxFirst = w0(16, 4);
inline constexpr Field wrVtxCount = w0(9, 7);
inline constexpr Field wrVtxFirstTimes5 = w0(16, 8);
inline constexpr Field tri1A = w1(16, 8), tri1B = w1(8, 8), tri1C = w1(0, 8);   // slot x 10 (x 5 in Wave Race)
inline constexpr Field quadA = w1(24, 8), quadB = w1(16, 8), quadC = w1(8, 8), quadD = w1(0, 8);
inline constexpr Field moveWordIndex = w0(0, 8);
inline constexpr Field moveWordOffset = w0(8, 16);
inline constexpr Field moveWordSegment = w0(10, 4);
inline constexpr Field moveMemIndex = w0(16, 8);
inline constexpr Field otherModeLength = w0(0, 8);
inline constexpr Field otherModeShift = w0(8, 8);
inline constexpr Field textureOn = w0(0, 8), textureTile = w0(8, 3), textureLevels = w0(11, 3);
inline constexpr Field textureS = w1(16, 16), textureT = w1(0, 16);

// Matrix parameter bits, G_MTX.
inline constexpr uint8_t MTX_MODELVIEW = 0, MTX_PROJECTION = 1, MTX_MUL = 0, MTX_LOAD = 2, MTX_NOPUSH = 0,
                         MTX_PUSH = 4;
// Move-memory indices.
inline constexpr uint8_t MV_VIEWPORT = 0x80, MV_LOOKATY = 0x82, MV_LOOKATX = 0x84, MV_L0 = 0x86, MV_MATRIX_1 = 0x9E;
// Geometry mode bits.
inline constexpr uint32_t G_ZBUFFER = 0x1, G_TEXTURE_ENABLE = 0x2, G_SHADE = 0x4, G_SHADING_SMOOTH = 0x200,
                          G_CULL_FRONT = 0x1000, G_CULL_BACK = 0x2000, G_CULL_BOTH = 0x3000;
} // namespace f3d

// F3DEX (F3DEX, F3DLX and F3DLP 0.95 to 1.23): the F3D table with these changes.
namespace f3dex {
inline constexpr uint8_t LOAD_UCODE = 0xAF, BRANCH_Z = 0xB0, TRI2 = 0xB1, MODIFYVTX = 0xB2, QUAD = 0xB5,
                         VTX = 0x04, TRI1 = 0xBF;
inline constexpr Field vtxCount = w0(10, 6);
inline constexpr Field vtxFirst = w0(17, 7);
inline constexpr Field triA = w1(17, 7), triB = w1(9, 7), triC = w1(1, 7);
inline constexpr Field tri2A0 = w0(17, 7), tri2B0 = w0(9, 7), tri2C0 = w0(1, 7);
inline constexpr Field quadA = w1(25, 7), quadB = w1(17, 7), quadC = w1(9, 7), quadD = w1(1, 7);
} // namespace f3dex

// F3DEX2 (F3DEX2 and F3DLX2), F3DZEX2 and L3DEX2.
namespace f3dex2 {
inline constexpr uint8_t VTX = 0x01, MODIFYVTX = 0x02, CULLDL = 0x03, BRANCH_Z = 0x04, TRI1 = 0x05, TRI2 = 0x06,
                         QUAD = 0x07, EMPTY_08 = 0x08, SPECIAL_H = 0xD5, EMPTY_D6 = 0xD6, TEXTURE = 0xD7,
                         POPMTX = 0xD8, GEOMETRYMODE = 0xD9, MTX = 0xDA, MOVEWORD = 0xDB, MOVEMEM = 0xDC,
                         LOAD_UCODE = 0xDD, DL = 0xDE, ENDDL = 0xDF, SPNOOP = 0xE0, RDPHALF_1 = 0xE1,
                         SETOTHERMODE_L = 0xE2, SETOTHERMODE_H = 0xE3, RDPSETOTHERMODE = 0xEF, RDPHALF_2 = 0xF1;
inline constexpr uint8_t ZEX_BRANCH_W = 0x04;

inline constexpr Field mtxParams = w0(0, 8); // stored with the push bit inverted
inline constexpr Field vtxCount = w0(12, 8);
inline constexpr Field vtxEnd = w0(1, 7); // first + count
inline constexpr Field triA0 = w0(17, 7), triB0 = w0(9, 7), triC0 = w0(1, 7);
inline constexpr Field triA1 = w1(17, 7), triB1 = w1(9, 7), triC1 = w1(1, 7);
inline constexpr Field moveWordIndex = w0(16, 8);
inline constexpr Field moveWordOffset = w0(0, 16);
inline constexpr Field moveWordSegment = w0(2, 4);
inline constexpr Field moveMemIndex = w0(0, 8);
inline constexpr Field moveMemOffset8 = w0(8, 8); // byte offset / 8
inline constexpr Field geometryClear = w0(0, 24);
inline constexpr Field otherModeLengthMinus1 = w0(0, 8);
inline constexpr Field otherModeShift = w0(8, 8); // 32 - shift - length
inline constexpr Field textureOn = w0(1, 7);
inline constexpr Field specialArgument = w0(0, 8);

inline constexpr uint8_t MTX_MODELVIEW = 0, MTX_PROJECTION = 4, MTX_MUL = 0, MTX_LOAD = 2, MTX_NOPUSH = 0,
                         MTX_PUSH = 1;
inline constexpr uint8_t MV_VIEWPORT = 8, MV_LIGHT = 10, MV_MATRIX = 14;
inline constexpr uint32_t G_ZBUFFER = 0x1, G_SHADE = 0x4, G_CULL_FRONT = 0x200, G_CULL_BACK = 0x400,
                          G_CULL_BOTH = 0x600, G_SHADING_SMOOTH = 0x200000;
} // namespace f3dex2

// Move-word indices, the same numbers in every family.
namespace moveword {
inline constexpr uint8_t MATRIX = 0, NUMLIGHT = 2, CLIP = 4, SEGMENT = 6, FOG = 8, LIGHTCOL = 10, POINTS = 12,
                         FORCEMTX = 12, PERSPNORM = 14;
}

// Geometry-mode bits that both styles share.
namespace geometry {
inline constexpr uint32_t G_FOG = 0x00010000, G_LIGHTING = 0x00020000, G_TEXTURE_GEN = 0x00040000,
                          G_TEXTURE_GEN_LINEAR = 0x00080000, G_LOD = 0x00100000, G_POINT_LIGHTING = 0x00400000;
}

// S2DEX and S2DEX2 opcodes.
namespace s2dex {
inline constexpr uint8_t SPNOOP = 0x00, BG_1CYC = 0x01, BG_COPY = 0x02, DL = 0x06, LOAD_UCODE = 0xAF,
                         OBJ_RENDERMODE = 0xB1, RDPHALF_2 = 0xB3, RDPHALF_1 = 0xB4, ENDDL = 0xB8,
                         SETOTHERMODE_L = 0xB9, SETOTHERMODE_H = 0xBA, MOVEWORD = 0xBC, OBJ_LOADTXTR = 0xC1,
                         OBJ_LDTX_SPRITE = 0xC2, OBJ_LDTX_RECT = 0xC3, OBJ_LDTX_RECT_R = 0xC4;
}
namespace s2dex2 {
inline constexpr uint8_t OBJ_LOADTXTR = 0x05, OBJ_LDTX_SPRITE = 0x06, OBJ_LDTX_RECT = 0x07, OBJ_LDTX_RECT_R = 0x08,
                         BG_1CYC = 0x09, BG_COPY = 0x0A, OBJ_RENDERMODE = 0x0B, MOVEWORD = 0xDB,
                         LOAD_UCODE = 0xDD, DL = 0xDE, ENDDL = 0xDF, SPNOOP = 0xE0, RDPHALF_1 = 0xE1,
                         SETOTHERMODE_L = 0xE2, SETOTHERMODE_H = 0xE3, RDPSETOTHERMODE = 0xEF, RDPHALF_2 = 0xF1;
}

// RDP commands: display-list opcode = 0xC0 + the 6-bit code of a raw RDP list.
namespace rdp {
inline constexpr uint8_t TRI_FILL = 0x08, TEXRECT = 0xE4, TEXRECTFLIP = 0xE5, RDPLOADSYNC = 0xE6,
                         RDPPIPESYNC = 0xE7, RDPTILESYNC = 0xE8, RDPFULLSYNC = 0xE9, SETKEYGB = 0xEA,
                         SETKEYR = 0xEB, SETCONVERT = 0xEC, SETSCISSOR = 0xED, SETPRIMDEPTH = 0xEE,
                         RDPSETOTHERMODE = 0xEF, LOADTLUT = 0xF0, SETTILESIZE = 0xF2, LOADBLOCK = 0xF3,
                         LOADTILE = 0xF4, SETTILE = 0xF5, FILLRECT = 0xF6, SETFILLCOLOR = 0xF7, SETFOGCOLOR = 0xF8,
                         SETBLENDCOLOR = 0xF9, SETPRIMCOLOR = 0xFA, SETENVCOLOR = 0xFB, SETCOMBINE = 0xFC,
                         SETTIMG = 0xFD, SETZIMG = 0xFE, SETCIMG = 0xFF;
constexpr uint8_t rawCode(uint8_t displayListOpcode) { return displayListOpcode & 0x3F; }

inline constexpr Field tile = w1(24, 3);
inline constexpr Field tileFmt = w0(21, 3), tileSiz = w0(19, 2), tileLine = w0(9, 9), tileTmem = w0(0, 9);
inline constexpr Field tilePalette = w1(20, 4), tileCmt = w1(18, 2), tileMaskt = w1(14, 4), tileShiftt = w1(10, 4),
                       tileCms = w1(8, 2), tileMasks = w1(4, 4), tileShifts = w1(0, 4);
inline constexpr Field sizeUls = w0(12, 12), sizeUlt = w0(0, 12), sizeLrs = w1(12, 12), sizeLrt = w1(0, 12);
inline constexpr Field blockDxt = w1(0, 12);
inline constexpr Field primMinLevel = w0(8, 5), primLodFraction = w0(0, 8);
inline constexpr Field otherModeHigh = w0(0, 24);
inline constexpr Field primDepthZ = w1(16, 16), primDepthDz = w1(0, 16);
inline constexpr Field scissorMode = w1(24, 2), scissorUlx = w0(12, 12), scissorUly = w0(0, 12),
                       scissorLrx = w1(12, 12), scissorLry = w1(0, 12);
inline constexpr Field rectUlx = w1(12, 12), rectUly = w1(0, 12), rectLrx = w0(12, 12), rectLry = w0(0, 12);
inline constexpr Field convertK0 = w0(13, 9), convertK1 = w0(4, 9), convertK2High = w0(0, 4),
                       convertK2Low = w1(27, 5), convertK3 = w1(18, 9), convertK4 = w1(9, 9), convertK5 = w1(0, 9);
inline constexpr Field keyRCenter = w1(8, 8), keyRScale = w1(0, 8), keyRWidth = w1(16, 12);
inline constexpr Field keyGCenter = w1(24, 8), keyGScale = w1(16, 8), keyGWidth = w0(12, 12),
                       keyBCenter = w1(8, 8), keyBScale = w1(0, 8), keyBWidth = w0(0, 12);
inline constexpr Field halfHigh = w1(16, 16), halfLow = w1(0, 16); // texture-rectangle s, t / dsdx, dtdy

// Length in 64-bit words of each raw RDP command, by its 6-bit code.
constexpr uint32_t rawLength(uint8_t code) {
    code &= 0x3F;
    if (code == 0x24 || code == 0x25) {
        return 2;
    }
    if (code >= 0x08 && code <= 0x0F) {
        return 4 + ((code & 4) ? 8 : 0) + ((code & 2) ? 8 : 0) + ((code & 1) ? 2 : 0);
    }
    return 1;
}
} // namespace rdp

// Encoders used by list builders. Each returns one command; slot numbers are vertex-buffer
// slots, addresses are segmented addresses.
namespace encode {

constexpr Command image(uint8_t opcode, uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    Command c = command(opcode, 0, address);
    fields::imageFmt.put(c, fmt);
    fields::imageSiz.put(c, siz);
    fields::imageWidthMinus1.put(c, uint32_t(width) - 1);
    return c;
}
constexpr Command dl(uint8_t opcode, uint32_t address, bool push) {
    Command c = command(opcode, 0, address);
    fields::dlNoPush.put(c, push ? 0 : 1);
    return c;
}
constexpr Command controlNoop(uint8_t spnoopOpcode, uint8_t code, uint32_t argument) {
    Command c = command(spnoopOpcode, fields::controlMarkerValue);
    fields::controlCode.put(c, code);
    fields::controlArgument.put(c, argument);
    return c;
}
constexpr Command scissor(uint8_t mode, uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry) {
    Command c = command(rdp::SETSCISSOR);
    rdp::scissorMode.put(c, mode);
    rdp::scissorUlx.put(c, ulx);
    rdp::scissorUly.put(c, uly);
    rdp::scissorLrx.put(c, lrx);
    rdp::scissorLry.put(c, lry);
    return c;
}
constexpr Command primColor(uint8_t minLevel, uint8_t lodFraction, uint32_t rgba) {
    Command c = command(rdp::SETPRIMCOLOR, 0, rgba);
    rdp::primMinLevel.put(c, minLevel);
    rdp::primLodFraction.put(c, lodFraction);
    return c;
}
constexpr Command combine(uint32_t w0Low, uint32_t w1) { return command(rdp::SETCOMBINE, w0Low, w1); }
constexpr Command fullSync() { return command(rdp::RDPFULLSYNC); }
constexpr Command setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette,
                          uint8_t cmt, uint8_t maskt, uint8_t shiftt, uint8_t cms, uint8_t masks, uint8_t shifts) {
    Command c = command(rdp::SETTILE);
    rdp::tile.put(c, tile);
    rdp::tileFmt.put(c, fmt);
    rdp::tileSiz.put(c, siz);
    rdp::tileLine.put(c, line);
    rdp::tileTmem.put(c, tmem);
    rdp::tilePalette.put(c, palette);
    rdp::tileCmt.put(c, cmt);
    rdp::tileMaskt.put(c, maskt);
    rdp::tileShiftt.put(c, shiftt);
    rdp::tileCms.put(c, cms);
    rdp::tileMasks.put(c, masks);
    rdp::tileShifts.put(c, shifts);
    return c;
}
constexpr Command tileSize(uint8_t opcode, uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    Command c = command(opcode);
    rdp::tile.put(c, tile);
    rdp::sizeUls.put(c, uls);
    rdp::sizeUlt.put(c, ult);
    rdp::sizeLrs.put(c, lrs);
    rdp::sizeLrt.put(c, lrt);
    return c;
}

namespace f3d {
constexpr Command mtx(uint32_t address, uint8_t params) {
    Command c = command(gbi::f3d::MTX, 0, address);
    gbi::f3d::mtxParams.put(c, params);
    return c;
}
constexpr Command vtx(uint32_t address, uint32_t count, uint32_t first) {
    Command c = command(gbi::f3d::VTX, 0, address);
    gbi::f3d::vtxCountMinus1.put(c, count - 1);
    gbi::f3d::vtxFirst.put(c, first);
    return c;
}
constexpr Command tri1(uint8_t a, uint8_t b, uint8_t c_, uint8_t times = 10, uint8_t opcode = gbi::f3d::TRI1) {
    Command c = command(opcode);
    gbi::f3d::tri1A.put(c, uint32_t(a) * times);
    gbi::f3d::tri1B.put(c, uint32_t(b) * times);
    gbi::f3d::tri1C.put(c, uint32_t(c_) * times);
    return c;
}
constexpr Command quad(uint8_t a, uint8_t b, uint8_t c_, uint8_t d, uint8_t times = 10,
                       uint8_t opcode = gbi::f3d::TRI2_FROM_QUAD) {
    Command c = command(opcode);
    gbi::f3d::quadA.put(c, uint32_t(a) * times);
    gbi::f3d::quadB.put(c, uint32_t(b) * times);
    gbi::f3d::quadC.put(c, uint32_t(c_) * times);
    gbi::f3d::quadD.put(c, uint32_t(d) * times);
    return c;
}
constexpr Command moveWord(uint8_t index, uint16_t offset, uint32_t value, uint8_t opcode = gbi::f3d::MOVEWORD) {
    Command c = command(opcode, 0, value);
    gbi::f3d::moveWordIndex.put(c, index);
    gbi::f3d::moveWordOffset.put(c, offset);
    return c;
}
constexpr Command segment(uint8_t segment, uint32_t base) {
    return moveWord(gbi::moveword::SEGMENT, uint16_t(segment * 4), base);
}
constexpr Command moveMem(uint8_t index, uint32_t address) {
    Command c = command(gbi::f3d::MOVEMEM, 0, address);
    gbi::f3d::moveMemIndex.put(c, index);
    return c;
}
constexpr Command setGeometryMode(uint32_t bits) { return command(gbi::f3d::SETGEOMETRYMODE, 0, bits); }
constexpr Command clearGeometryMode(uint32_t bits) { return command(gbi::f3d::CLEARGEOMETRYMODE, 0, bits); }
constexpr Command otherMode(uint8_t opcode, uint8_t shift, uint8_t length, uint32_t data) {
    Command c = command(opcode, 0, data);
    gbi::f3d::otherModeShift.put(c, shift);
    gbi::f3d::otherModeLength.put(c, length);
    return c;
}
constexpr Command texture(uint16_t s, uint16_t t, uint8_t levels, uint8_t tile, uint8_t on) {
    Command c = command(gbi::f3d::TEXTURE, 0, (uint32_t(s) << 16) | t);
    gbi::f3d::textureLevels.put(c, levels);
    gbi::f3d::textureTile.put(c, tile);
    gbi::f3d::textureOn.put(c, on);
    return c;
}
constexpr Command popMatrix(uint32_t which) { return command(gbi::f3d::POPMTX, 0, which); }
constexpr Command endDl() { return command(gbi::f3d::ENDDL); }
constexpr Command dl(uint32_t address, bool push = true) { return encode::dl(gbi::f3d::DL, address, push); }
// Four triangles of F3DGE007 and F3DPD: the k-th takes slots from byte k of w1 and nibble k of w0.
constexpr Command tri4(uint32_t w0Nibbles, uint32_t w1Bytes, uint8_t opcode = gbi::f3d::GE007_TRI4) {
    return command(opcode, w0Nibbles, w1Bytes);
}
} // namespace f3d

namespace f3dex {
constexpr Command vtx(uint32_t address, uint32_t count, uint32_t first) {
    Command c = command(gbi::f3dex::VTX, 0, address);
    gbi::f3dex::vtxCount.put(c, count);
    gbi::f3dex::vtxFirst.put(c, first);
    return c;
}
constexpr Command tri1(uint8_t a, uint8_t b, uint8_t c_) {
    Command c = command(gbi::f3dex::TRI1);
    gbi::f3dex::triA.put(c, a);
    gbi::f3dex::triB.put(c, b);
    gbi::f3dex::triC.put(c, c_);
    return c;
}
constexpr Command tri2(uint8_t a0, uint8_t b0, uint8_t c0, uint8_t a1, uint8_t b1, uint8_t c1) {
    Command c = command(gbi::f3dex::TRI2);
    gbi::f3dex::tri2A0.put(c, a0);
    gbi::f3dex::tri2B0.put(c, b0);
    gbi::f3dex::tri2C0.put(c, c0);
    gbi::f3dex::triA.put(c, a1);
    gbi::f3dex::triB.put(c, b1);
    gbi::f3dex::triC.put(c, c1);
    return c;
}
constexpr Command quad(uint8_t a, uint8_t b, uint8_t c_, uint8_t d) {
    Command c = command(gbi::f3dex::QUAD);
    gbi::f3dex::quadA.put(c, a);
    gbi::f3dex::quadB.put(c, b);
    gbi::f3dex::quadC.put(c, c_);
    gbi::f3dex::quadD.put(c, d);
    return c;
}
constexpr Command modifyVertex(uint8_t opcode, uint16_t slot, uint8_t where, uint32_t value) {
    Command c = command(opcode, 0, value);
    fields::modifyVertex.put(c, slot);
    fields::modifyWhere.put(c, where);
    return c;
}
constexpr Command branchZ(uint8_t opcode, uint16_t slot, uint32_t z) {
    Command c = command(opcode, 0, z);
    fields::branchZVertex.put(c, slot);
    return c;
}
constexpr Command loadUcode(uint8_t opcode, uint32_t text) { return command(opcode, 0, text); }
} // namespace f3dex

namespace f3dex2 {
constexpr Command mtx(uint32_t address, uint8_t params) {
    Command c = command(gbi::f3dex2::MTX, 0, address);
    gbi::f3dex2::mtxParams.put(c, params ^ gbi::f3dex2::MTX_PUSH);
    return c;
}
constexpr Command popMatrix(uint32_t count) { return command(gbi::f3dex2::POPMTX, 0, count * 64); }
constexpr Command vtx(uint32_t address, uint32_t count, uint32_t first) {
    Command c = command(gbi::f3dex2::VTX, 0, address);
    gbi::f3dex2::vtxCount.put(c, count);
    gbi::f3dex2::vtxEnd.put(c, first + count);
    return c;
}
constexpr Command tri1(uint8_t a, uint8_t b, uint8_t c_) {
    Command c = command(gbi::f3dex2::TRI1);
    gbi::f3dex2::triA0.put(c, a);
    gbi::f3dex2::triB0.put(c, b);
    gbi::f3dex2::triC0.put(c, c_);
    return c;
}
constexpr Command tri2(uint8_t a0, uint8_t b0, uint8_t c0, uint8_t a1, uint8_t b1, uint8_t c1,
                       uint8_t opcode = gbi::f3dex2::TRI2) {
    Command c = command(opcode);
    gbi::f3dex2::triA0.put(c, a0);
    gbi::f3dex2::triB0.put(c, b0);
    gbi::f3dex2::triC0.put(c, c0);
    gbi::f3dex2::triA1.put(c, a1);
    gbi::f3dex2::triB1.put(c, b1);
    gbi::f3dex2::triC1.put(c, c1);
    return c;
}
// G_QUAD of F3DEX2: (a, b, c) and (a, c, d) in the two-triangle layout.
constexpr Command quad(uint8_t a, uint8_t b, uint8_t c_, uint8_t d) {
    return tri2(a, b, c_, a, c_, d, gbi::f3dex2::QUAD);
}
constexpr Command moveWord(uint8_t index, uint16_t offset, uint32_t value) {
    Command c = command(gbi::f3dex2::MOVEWORD, 0, value);
    gbi::f3dex2::moveWordIndex.put(c, index);
    gbi::f3dex2::moveWordOffset.put(c, offset);
    return c;
}
constexpr Command segment(uint8_t segment, uint32_t base) {
    return moveWord(gbi::moveword::SEGMENT, uint16_t(segment * 4), base);
}
constexpr Command moveMem(uint8_t index, uint8_t byteOffset, uint32_t address) {
    Command c = command(gbi::f3dex2::MOVEMEM, 0, address);
    gbi::f3dex2::moveMemIndex.put(c, index);
    gbi::f3dex2::moveMemOffset8.put(c, byteOffset / 8);
    return c;
}
// Light n (0 = the first directional light) of G_MOVEMEM's light form.
constexpr Command light(uint8_t n, uint32_t address) {
    return moveMem(gbi::f3dex2::MV_LIGHT, uint8_t((n + 2) * 24), address);
}
constexpr Command lookAt(uint8_t axis, uint32_t address) {
    return moveMem(gbi::f3dex2::MV_LIGHT, uint8_t(axis * 24), address);
}
constexpr Command geometryMode(uint32_t clearMask, uint32_t setBits) {
    Command c = command(gbi::f3dex2::GEOMETRYMODE, 0, setBits);
    gbi::f3dex2::geometryClear.put(c, clearMask);
    return c;
}
constexpr Command otherMode(uint8_t opcode, uint8_t shift, uint8_t length, uint32_t data) {
    Command c = command(opcode, 0, data);
    gbi::f3dex2::otherModeShift.put(c, uint32_t(32 - shift - length));
    gbi::f3dex2::otherModeLengthMinus1.put(c, uint32_t(length - 1));
    return c;
}
constexpr Command texture(uint16_t s, uint16_t t, uint8_t levels, uint8_t tile, uint8_t on) {
    Command c = command(gbi::f3dex2::TEXTURE, 0, (uint32_t(s) << 16) | t);
    gbi::f3d::textureLevels.put(c, levels);
    gbi::f3d::textureTile.put(c, tile);
    gbi::f3dex2::textureOn.put(c, on);
    return c;
}
constexpr Command rdpSetOtherMode(uint32_t high, uint32_t low) {
    return command(gbi::f3dex2::RDPSETOTHERMODE, high, low);
}
constexpr Command endDl() { return command(gbi::f3dex2::ENDDL); }
constexpr Command dl(uint32_t address, bool push = true) { return encode::dl(gbi::f3dex2::DL, address, push); }
constexpr Command rdpHalf1(uint32_t value) { return command(gbi::f3dex2::RDPHALF_1, 0, value); }
constexpr Command rdpHalf2(uint32_t value) { return command(gbi::f3dex2::RDPHALF_2, 0, value); }
} // namespace f3dex2

} // namespace encode

} // namespace Prism::gbi
