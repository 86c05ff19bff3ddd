// The S2DEX background and object-texture commands. A background larger than TMEM is loaded
// strip by strip and drawn as one texture rectangle per strip, exactly as the microcode computes
// the strips; with "Framebuffer Fast Path" on, the whole image is first tried as one texture
// (known to the texture cache by its content hash, or a tile copy of a framebuffer).
#include <algorithm>

#include "commands.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism::commands {

namespace g = gbi;
using g::Command;

namespace {

// The background record as the game wrote it, big-endian offsets.
struct Background {
    int32_t imageX, imageW, frameX, frameW, imageY, imageH, frameY, frameH;
    uint32_t image; // after the RSP's unmasked translation
    uint16_t imageLoad;
    uint8_t imageFmt, imageSiz;
    uint16_t imagePal, imageFlip;
    int32_t scaleW, scaleH; // scaleH is the strip height of the copy form
    int32_t imageYorig;
};

Background readBackground(State& state, uint32_t segmented) {
    RecordBytes<40> r;
    state.rdram.read(r.bytes, state.rsp->fromSegmentedMasked(segmented), 40);
    Background b;
    b.imageX = r.u16(0);
    b.imageW = r.u16(2);
    b.frameX = r.s16(4);
    b.frameW = r.u16(6);
    b.imageY = r.u16(8);
    b.imageH = r.u16(10);
    b.frameY = r.s16(12);
    b.frameH = r.u16(14);
    b.image = state.rsp->fromSegmented(r.u32(16));
    b.imageLoad = r.u16(20);
    b.imageFmt = r.u8(22);
    b.imageSiz = r.u8(23);
    b.imagePal = r.u16(24);
    b.imageFlip = r.u16(26);
    b.scaleW = r.u16(28);
    b.scaleH = r.u16(30);
    b.imageYorig = int32_t(r.u32(32));
    return b;
}

int32_t signed16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Division of a possibly negative value by a positive amount, rounding down.
int32_t floorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    return int32_t((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

// The texture-rectangle steps of a copy: one texel a pixel (4.0 in dsdx, as copy mode reads it).
constexpr int16_t kCopyDsdx = 4096, kCopyDtdy = 1024;

void setLoadTile(RDP& rdp, uint8_t tile, uint8_t fmt, uint8_t siz, uint32_t line, uint32_t tmem, uint8_t palette) {
    rdp.setTile(tile, fmt, siz, uint16_t(line), uint16_t(tmem), palette, 0, 0, 0, 0, 0, 0);
}

} // namespace

void bgCopy(State& state, const uint8_t*& cursor) {
    RDP& rdp = *state.rdp;
    const Background b = readBackground(state, readCommand(cursor).w1);
    const uint8_t siz = b.imageSiz & 3;
    const uint8_t palette = uint8_t(b.imagePal);
    // The address, already translated, goes through the segment table once more (kept).
    state.rsp->setTextureImage(b.imageFmt, b.imageSiz, uint16_t(b.imageW >> 2), b.image);
    const uint32_t line = uint32_t(b.imageW) >> (siz + 2 - (siz == 3 ? 1 : 0));
    setLoadTile(rdp, 7, b.imageFmt, b.imageSiz, line, 0, palette);
    setLoadTile(rdp, 0, b.imageFmt, b.imageSiz, line, 0, palette);
    const uint16_t w = uint16_t(b.imageW - 4);
    auto drawStrip = [&](int32_t top, int32_t height) {
        rdp.loadTile(7, 0, uint16_t(top), w, uint16_t(height + top - 4));
        rdp.textureRect(b.frameX, b.frameY + top, b.frameX + b.frameW - 4, b.frameY + top + height - 4, 0, 0, 0,
                        kCopyDsdx, kCopyDtdy, false);
    };
    if (state.enhancementConfiguration.framebufferFastPath) {
        const uint16_t h = uint16_t(b.imageH - 4);
        uint64_t hash = 0;
        bool whole = rdp.hashTileImage(7, 0, 0, w, h, b.imageSiz, b.imageFmt, b.imageLoad, b.imagePal, hash) ||
                     rdp.canCopyFromFramebuffer(7, 0, 0, w, h);
        state.beginGroup(hash);
        if (whole) {
            rdp.setTileReplacementHash(0, hash);
            rdp.setTileSize(0, 0, 0, w, h);
            rdp.loadTile(7, 0, 0, w, h);
            rdp.textureRect(b.frameX, b.frameY, b.frameX + b.frameW - 4, b.frameY + b.frameH - 4, 0, 0, 0, kCopyDsdx,
                            kCopyDtdy, false);
            rdp.clearTileReplacementHash(0);
            state.endGroup();
            return;
        }
    }
    int32_t stripHeight = b.scaleH;
    if (b.imageFmt == 2) {
        stripHeight >>= 1; // colour-index images leave half of TMEM to the palette
    }
    // A strip shorter than one line draws nothing; without this an empty strip height would
    // divide by zero.
    if (stripHeight >= 4) {
        const int32_t strips = b.imageH / stripHeight;
        rdp.setTileSize(0, 0, 0, w, uint16_t(stripHeight - 4));
        for (int32_t i = 0; i < strips; i++) {
            drawStrip(stripHeight * i, stripHeight);
        }
        // The microcode stops after the whole strips; the lines below them are drawn as one
        // shorter strip so that the image keeps its bottom.
        const int32_t rest = b.imageH - strips * stripHeight;
        if (rest >= 4) {
            rdp.setTileSize(0, 0, 0, w, uint16_t(rest - 4));
            drawStrip(strips * stripHeight, rest);
        }
    }
    state.endGroup();
}

namespace {

// The scaled background's strip walk over the image, wrapping at its bottom.
struct ScaledStrips {
    State& state;
    RDP& rdp;
    const Background& b;
    uint8_t loadSize;
    uint32_t words, lineBytes, base, addr, sByte;
    int32_t toWrap, imageHpx, bilerp;
    bool wraps;

    uint16_t lrt(int32_t lines) const { return b.imageSiz == 3 ? 0 : uint16_t(lines * 4 - 1); }
    uint16_t wholeLine() const { return uint16_t(words * 16 - 16); }
    void image(uint32_t address) { rdp.setTextureImage(0, loadSize, uint16_t(lineBytes / 2), address); }

    void skip(int32_t lines) {
        toWrap -= lines;
        if (toWrap < 1) {
            addr = base + uint32_t(-toWrap) * lineBytes;
            toWrap += imageHpx;
        } else {
            addr += uint32_t(lines) * lineBytes;
        }
    }

    // Loads lines image lines (plus the bilinear row) into TMEM. TMEM rows are loaded from an
    // even image row: an odd count moves the start one row up, as the interleaved rows require.
    void load(int32_t lines) {
        const int32_t need = lines + bilerp;
        const int32_t before = toWrap - (wraps ? 1 : 0);
        if (before >= need) {
            image(addr);
            rdp.loadTile(7, 0, 0, wholeLine(), lrt(need));
            addr += lineBytes * uint32_t(lines);
            toWrap -= lines;
            return;
        }
        const uint32_t high = b.image & 0xFF000000u;
        int32_t after = need - toWrap;
        if (after > 0) {
            uint32_t a2 = base;
            int32_t row = toWrap;
            if ((toWrap & 1) != 0) {
                a2 = ((base - lineBytes) & 0xFFFFFF) | high;
                after += 1;
                row -= 1;
            }
            setLoadTile(rdp, 7, 0, loadSize, words, uint32_t(row) * words, 0);
            image(a2);
            rdp.loadTile(7, 0, 0, wholeLine(), lrt(after));
        }
        if (wraps) {
            uint32_t a3 = addr + uint32_t(before) * lineBytes, a4 = b.image;
            int32_t row = before;
            if ((before & 1) != 0) {
                a3 -= lineBytes;
                a4 = ((b.image - lineBytes) & 0xFFFFFF) | high;
                row -= 1;
            }
            const uint32_t e = (lineBytes - (sByte & 0xFFFF)) >> 3;
            const uint16_t r = b.imageSiz == 3 ? 0 : uint16_t((before & 1) * 4 + 3);
            setLoadTile(rdp, 7, 0, loadSize, words, words * uint32_t(row) + e, 0);
            image(a4);
            rdp.loadTile(7, 0, 0, uint16_t((words - e) * 16 - 16), r);
            setLoadTile(rdp, 7, 0, loadSize, words, words * uint32_t(row), 0);
            image(a3);
            rdp.loadTile(7, 0, 0, uint16_t(e * 16 - 16), r);
        }
        setLoadTile(rdp, 7, 0, loadSize, words, 0, 0);
        if (before >= 1) {
            image(addr);
            rdp.loadTile(7, 0, 0, wholeLine(), lrt(before));
        }
        const int32_t old = toWrap;
        toWrap -= lines;
        if (toWrap < 1) {
            toWrap = imageHpx - (lines - old);
            addr = base + lineBytes * uint32_t(lines - old);
        } else {
            addr += uint32_t(lines) * lineBytes;
        }
    }
};

} // namespace

void bg1Cycle(State& state, const uint8_t*& cursor) {
    RDP& rdp = *state.rdp;
    const Background b = readBackground(state, readCommand(cursor).w1);
    const bool flipped = (b.imageFlip & 1) != 0;
    const int32_t sw = b.scaleW != 0 ? b.scaleW : 1, sh = b.scaleH != 0 ? b.scaleH : 1;
    // An image without width or height would never leave the wrap loops below.
    if (b.imageW == 0 || b.imageH == 0) {
        return;
    }
    const int32_t exW = std::max(0, b.frameW - (((b.imageW * 1024) / sw - 1) & ~3));
    const int32_t exH = std::max(0, b.frameH - (((b.imageH * 1024) / sh - 1) & ~3));
    const int32_t fw = b.frameW - exW, fh = b.frameH - exH;
    const int32_t x0 = b.frameX + (flipped ? exW : 0), y0 = b.frameY;
    const FixedPointRect& scissor = rdp.scissor();
    const int32_t clipL = std::max(0, scissor.ulx - x0), clipT = std::max(0, scissor.uly - y0);
    const int32_t clipR = std::max(0, fw - scissor.lrx + x0), clipB = std::max(0, fh + y0 - scissor.lry);
    const int32_t visW = fw - clipL - clipR, visH = fh - clipT - clipB;
    if (signed16(visW) < 1 || signed16(visH) < 1) {
        return;
    }
    const int32_t bilerp = ((state.rsp->objRenderMode & 8) != 0 &&
                            (!state.enhancementConfiguration.fixBilerpMismatch || ((rdp.otherModeH >> 12) & 3) == 2))
                               ? 1
                               : 0;
    const int32_t clipS = flipped ? clipR : clipL;
    int32_t s0 = signed16(b.imageX + signed16((clipS * sw) >> 7));
    int32_t t0 = signed16(b.imageY + signed16((clipT * sh) >> 7));
    int32_t yo = b.imageYorig;
    const int32_t imageW8 = b.imageW * 8, imageH8 = b.imageH * 8;
    while (s0 >= imageW8) {
        s0 = signed16(s0 - imageW8);
        t0 = signed16(t0 + 32);
        yo += 32;
    }
    while (t0 >= imageH8) {
        t0 = signed16(t0 - imageH8);
        yo -= imageH8;
    }
    const int32_t x1 = x0 + clipL, y1 = y0 + clipT, x2 = x1 + visW;
    const int32_t spanW = ((visW * sw) & 0x7FFFFF) >> 7;
    const bool wraps = s0 + spanW + 32 * bilerp >= imageW8;
    const uint8_t siz = b.imageSiz & 3;
    const int32_t k = 512 >> siz;
    int32_t need, tmemWords;
    if (b.imageSiz == 3) {
        need = 10240;
        tmemWords = 480;
    } else {
        need = std::min(imageW8, 32 * bilerp + ((b.frameW * sw) >> 7));
        tmemWords = b.imageFmt == 2 ? 256 : 512;
    }
    const int32_t words = (need + k - 1) / k + 1;
    const int32_t perLoad = int32_t(uint16_t(tmemWords) / uint16_t(words)) - bilerp;
    // A line wider than TMEM leaves no lines per strip: nothing can be drawn (and the strip
    // arithmetic would divide by zero).
    if (perLoad < 1) {
        return;
    }
    const int32_t stripRows = int32_t((int64_t(perLoad) << 20) / sh);
    int32_t q = floorDivide(int64_t(t0 - yo) * 32, sh) * 1024;
    const int32_t loadsBefore = floorDivide(q, stripRows);
    q -= (loadsBefore * stripRows) & ~0x3FF;
    const int32_t tf = (q >> 10) * sh;
    const int32_t tFrac = (tf >> 5) & 0x1F, tLine = tf >> 10;
    const int32_t imageHpx = b.imageH >> 2;
    int32_t first = signed16((yo >> 5) + loadsBefore * perLoad + tLine);
    if (first < 0) {
        first += imageHpx;
    }
    if (first >= imageHpx) {
        first -= imageHpx;
    }
    const uint32_t lineBytes = uint32_t((imageW8 / k) * 8);
    const int32_t sByte = floorDivide(s0, k) * 8;
    const uint32_t base = b.image + (uint32_t(sByte) & 0xFFF8);
    const int32_t sStart = flipped ? -(spanW + (s0 & (k - 1))) : (s0 & (k - 1));
    const uint8_t loadSize = b.imageSiz == 3 ? 3 : 2;
    setLoadTile(rdp, 7, 0, loadSize, uint32_t(words), 0, 0);
    rdp.setTile(0, b.imageFmt, b.imageSiz, uint16_t(words), 0, uint8_t(b.imagePal), 1, 1, 15, 15, 0, 0);

    ScaledStrips strips{state, rdp, b, loadSize, uint32_t(words), lineBytes, base, base + uint32_t(first) * lineBytes,
                        uint32_t(sByte), imageHpx - first, imageHpx, bilerp, wraps};
    if (state.enhancementConfiguration.framebufferFastPath) {
        const uint16_t ls = uint16_t(sStart), lt = uint16_t(tFrac);
        const uint16_t rs = uint16_t(b.imageW + sStart), rt = uint16_t(b.imageH + tFrac);
        strips.image(strips.addr);
        rdp.setTileSize(0, ls, lt, rs, rt);
        uint64_t hash = 0;
        bool whole = rdp.hashTileImage(7, ls, lt, rs, rt, b.imageSiz, b.imageFmt, b.imageLoad, b.imagePal, hash) ||
                     rdp.canCopyFromFramebuffer(7, ls, lt, rs, rt);
        state.beginGroup(hash);
        if (whole) {
            rdp.setTileReplacementHash(0, hash);
            rdp.loadTile(7, ls, lt, rs, rt);
            rdp.textureRect(x1, y1 & ~3, x2, (y1 & ~3) + visH, 0, int16_t(sStart), int16_t(tFrac), int16_t(sw),
                            int16_t(sh), false);
            rdp.clearTileReplacementHash(0);
            state.endGroup();
            return;
        }
    }

    rdp.setTileSize(0, 0, 0, 0, 0);
    int32_t rows = visH >> 2;
    if (rows != 0) {
        int32_t y = y1 >> 2;
        const int32_t carried = (loadsBefore * stripRows) & 0x3FF;
        int32_t acc = carried + stripRows - q;
        int32_t n = acc >> 10;
        const int32_t left = perLoad - tLine;
        int32_t rest;
        auto draw = [&](int32_t lines, int32_t count, int32_t t) {
            strips.load(lines);
            rdp.textureRect(x1, y * 4, x2, (y + count) * 4, 0, int16_t(sStart), int16_t(t), int16_t(sw),
                            int16_t(sh), false);
            y += count;
        };
        bool done = false;
        if (n >= 1) {
            rest = rows - n;
            int32_t lines = left;
            if (rest < 0) {
                lines = std::min(perLoad, left + floorDivide(int64_t(rest) * sh, 1024) + 1);
                n = rows;
            }
            draw(lines, n, tFrac);
            if (rest < 1) {
                done = true;
            } else {
                rows = rest;
                acc = (carried + stripRows) & 0x3FF;
            }
        } else {
            strips.skip(left);
        }
        while (!done) {
            acc += stripRows;
            n = acc >> 10;
            if (n >= 1) {
                rest = rows - n;
                int32_t lines = perLoad;
                if (rest < 0) {
                    lines = std::min(perLoad, floorDivide(int64_t(rest) * sh, 1024) + perLoad + 1);
                    n = rows;
                }
                draw(lines, n, 0);
                acc &= 0x3FF;
            } else {
                strips.skip(perLoad);
                rest = rows;
            }
            if (rest < 1) {
                break;
            }
            rows = rest;
        }
    }
    state.endGroup();
}

void objRenderMode(State& state, const uint8_t*& cursor) { state.rsp->setObjRenderMode(readCommand(cursor).w1); }

// G_OBJ_LOADTXTR and the three load-and-draw forms, which here only load: the texture is loaded
// when its status word says it is not loaded yet.
void objLoadTexture(State& state, const uint8_t*& cursor) {
    RSP& rsp = *state.rsp;
    RDP& rdp = *state.rdp;
    Command c = readCommand(cursor);
    uint32_t size = ((c.w0 & 0xFF) + 1) & 0xFF;
    state.rdram.read(rsp.objectBuffer, rsp.fromSegmentedMasked(c.w1) & 0xFFFFF8, size);
    RecordBytes<24> r;
    std::copy(rsp.objectBuffer, rsp.objectBuffer + 24, r.bytes);
    const uint32_t type = r.u32(0), image = r.u32(4);
    const uint32_t a = r.u16(8), bField = r.u16(10), cField = r.u16(12), sid = r.u16(14);
    const uint32_t flag = r.u32(16), mask = r.u32(20);
    // The status slot is sid / 4; the microcode keeps four status words.
    uint32_t& status = rsp.objectTextureStatus[(sid >> 2) & 3];
    if ((status & mask) == flag) {
        return;
    }
    status = (flag & mask) | (status & ~mask);
    rsp.objectLoadMarker = 129;
    rdp.setTextureImage(0, 2, uint16_t(bField + 1), rsp.fromSegmented(image));
    const uint32_t f = ((((bField + 1) & 0xFFFF) & (type >> 16)) << 7) | a;
    const uint32_t e = ((type << 8) & 0xFF0000) | f;
    setLoadTile(rdp, 7, uint8_t(e >> 21), uint8_t((e >> 19) & 3), (e >> 9) & 0x1FF, f & 0x1FF, 0);
    const uint16_t h = uint16_t(((bField * 4) & 0xFFF) | (cField >> 12));
    switch (type & 0x3F) {
    case 0x30: rdp.loadTLUT(7, 0, 0, h, 0); break;
    case 0x34: rdp.loadTile(7, 0, 0, h, uint16_t(cField & 0xFFF)); break;
    case 0x33: rdp.loadBlock(7, 0, 0, h, uint16_t(cField & 0xFFF)); break;
    default: break;
    }
}

} // namespace Prism::commands
