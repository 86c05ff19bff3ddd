// Fill and texture rectangles and raw RDP triangles: geometry of the current draw that does not
// pass through the RSP. A rectangle is clipped and aligned in 10.2 fixed point, always becomes
// a draw of its own (two triangles of a unit quad that its rectangle places), grows the pair's
// scissor and drawn areas, and widens the sampled rectangle of the draw's tiles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

constexpr uint32_t kCopyOrFill = 1u << 21; // other mode H: cycle type COPY (2) or FILL (3)
constexpr uint32_t kZUpdate = 1u << 5;     // other mode L
constexpr uint32_t kCycleCopy = 2;

constexpr float kQuad[6][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}};

// A texture coordinate of a rectangle at a whole-pixel span from its start, in texels.
// Signed 32-bit arithmetic as the console's; a product past 32 bits wraps instead of being
// undefined.
float spanCoordinate(int32_t span, int32_t step, int32_t start) {
    int32_t v = int32_t(uint32_t(int64_t(span) * step * 4 + int64_t(start) * 128));
    return float(v >> 7) * 0.03125f;
}

void mergeDrawn(FramebufferPair& pair, const FixedPointRect& scissor, const FixedPointRect& area,
                uint32_t otherModeL) {
    pair.scissorRect.merge(scissor);
    FixedPointRect drawn = scissor.intersection(area);
    if (!drawn.isNull()) {
        pair.drawColorRect.merge(drawn);
        if ((otherModeL & kZUpdate) != 0) {
            pair.drawDepthRect.merge(drawn);
        }
    }
}

} // namespace

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    fillRectAligned(ulx, uly, lrx, lry, rectAlign);
}

void RDP::fillRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment& alignment) {
    if (lrx < ulx || lry < uly) {
        return;
    }
    if ((otherModeH & kCopyOrFill) != 0) {
        // The lower right pixel is included.
        lrx |= 3;
        lry |= 3;
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, alignment);
}

void RDP::textureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                      int16_t dsdx, int16_t dtdy, bool flip) {
    textureRectAligned(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, rectAlign);
}

void RDP::textureRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s,
                             int16_t t, int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment& alignment) {
    State& st = *state;
    if (st.textureOn != 1 || st.textureTile != tile || st.textureLevels != 1) {
        st.textureOn = 1;
        st.textureTile = tile;
        st.textureLevels = 1;
        st.markChanged(ChangeTexture);
    }
    if (((otherModeH >> 20) & 3) == kCycleCopy) {
        // Copy mode writes four texels a step: one texel a pixel.
        lrx |= 3;
        lry |= 3;
        dsdx = int16_t(dsdx >> 2);
    }
    drawRect(ulx, uly, lrx, lry, s, t, dsdx, dtdy, flip, alignment);
}

void RDP::drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                   int16_t dtdy, bool flip, const ExtendedAlignment& a) {
    State& st = *state;
    if ((otherModeH & kCopyOrFill) != 0) {
        ulx &= ~3;
        uly &= ~3;
    }
    ulx += a.ulxOffset;
    uly += a.ulyOffset;
    lrx += a.lrxOffset;
    lry += a.lryOffset;
    const FixedPointRect scissor = this->scissor();
    if (!scissor.isNull() && st.enhancementConfiguration.fixRectLR) {
        // A rectangle that stops just short of the scissor's right or bottom edge reaches it.
        if (std::abs(scissor.lrx - lrx) < 5 && ulx < scissor.lrx) {
            lrx = scissor.lrx;
        }
        if (std::abs(scissor.lry - lry) < 5 && uly < scissor.lry) {
            lry = scissor.lry;
        }
    }
    const uint32_t width = colorImage.width;
    if (a.rightOrigin < 2048) {
        lrx += int32_t((width * uint32_t(a.rightOrigin)) >> 8);
    }
    if (a.leftOrigin < 2048) {
        ulx += int32_t((width * uint32_t(a.leftOrigin)) >> 8);
    }
    const FixedPointRect r(ulx, uly, lrx, lry);
    if (r.isEmpty()) {
        return;
    }
    checkFramebufferPair();
    st.flushDraw();
    Workload& w = st.workload();
    FramebufferPair& pair = w.currentFramebufferPair();
    if (!pair.matchesLastProjection(0, ProjectionRectangle)) {
        pair.addProjection(0, ProjectionRectangle);
    }
    if (!scissor.isNull()) {
        mergeDrawn(pair, scissor, r, otherModeL);
    }
    bool flushed = st.flushIfChanged();
    DrawCall& draw = st.drawCall;
    draw.minWorldIndex = 0;
    draw.maxWorldIndex = 0;
    draw.rect = r;
    draw.rectDsdx = dsdx;
    draw.rectDtdy = dtdy;
    draw.rectLeftOrigin = int16_t(a.leftOrigin);
    draw.rectRightOrigin = int16_t(a.rightOrigin);
    draw.rectExtendedValue = rectExtendedValue;
    if (flushed) {
        st.refreshDraw();
    }

    DrawData& data = w.drawData;
    for (const auto& p : kQuad) {
        data.rawPositions.insert(data.rawPositions.end(), p, p + 4);
    }
    data.rawColors.insert(data.rawColors.end(), 24, 0.0f);

    const int32_t spanW = r.width(1, 1), spanH = r.height(1, 1);
    const int32_t spanS = flip ? spanH : spanW, spanT = flip ? spanW : spanH;
    const float adjust = (uly & 3) != 0 ? float(dtdy >> 5) * 0.03125f : 0.0f;
    const float s0 = float(s) * 0.03125f, t0 = float(t) * 0.03125f + adjust;
    const float s1 = spanCoordinate(spanS, dsdx, s), t1 = spanCoordinate(spanT, dtdy, t) + adjust;
    const float second[2] = {flip ? s0 : s1, flip ? t1 : t0};
    const float third[2] = {flip ? s1 : s0, flip ? t0 : t1};
    const float coordinates[6][2] = {{s0, t0}, {second[0], second[1]}, {third[0], third[1]}, {s1, t1},
                                     {second[0], second[1]}, {third[0], third[1]}};
    for (const auto& c : coordinates) {
        data.rawTexcoords.insert(data.rawTexcoords.end(), c, c + 2);
    }
    draw.triangleCount += 2;

    if (draw.tileCount == 0) {
        return;
    }
    if (scissor.isNull() || scissor.containsRect(r)) {
        extendTexcoordBounds(s0, t0);
        extendTexcoordBounds(s1, t1);
        return;
    }
    const FixedPointRect inside = scissor.intersection(r);
    if (inside.isNull()) {
        return;
    }
    const int32_t dl = inside.left(1) - r.left(1), dt = inside.top(1) - r.top(1);
    const int32_t dr = inside.right(1) - r.left(1), db = inside.bottom(1) - r.top(1);
    extendTexcoordBounds(spanCoordinate(flip ? dt : dl, dsdx, s), spanCoordinate(flip ? dl : dt, dtdy, t) + adjust);
    extendTexcoordBounds(spanCoordinate(flip ? db : dr, dsdx, s), spanCoordinate(flip ? dr : db, dtdy, t) + adjust);
}

void RDP::extendTexcoordBox(float sMin, float tMin, float sMax, float tMax) {
    State& st = *state;
    const DrawCall& draw = st.drawCall;
    if (draw.tileCount == 0) {
        return;
    }
    const int32_t left = saturatingInt32(sMin), top = saturatingInt32(tMin);
    const int32_t right = saturatingCeilInt32(sMax), bottom = saturatingCeilInt32(tMax);
    std::vector<DrawCallTile>& tiles = st.workload().drawData.callTiles;
    for (uint32_t i = draw.tileIndex; i < draw.tileIndex + draw.tileCount && i < tiles.size(); i++) {
        FixedPointRect& bounds = tiles[i].sampledRect;
        bounds.ulx = std::min(bounds.ulx, left);
        bounds.uly = std::min(bounds.uly, top);
        bounds.lrx = std::max(bounds.lrx, right);
        bounds.lry = std::max(bounds.lry, bottom);
    }
}

void RDP::drawTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                        uint8_t tile, uint8_t levels) {
    State& st = *state;
    if (st.textureOn != 1 || st.textureTile != tile || st.textureLevels != levels + 1) {
        st.textureOn = 1;
        st.textureTile = tile;
        st.textureLevels = uint8_t(levels + 1);
        st.markChanged(ChangeTexture);
    }
    checkFramebufferPair();
    Workload& w = st.workload();
    if (!w.currentFramebufferPair().matchesLastProjection(0, ProjectionTriangle)) {
        st.flushDraw();
        w.currentFramebufferPair().addProjection(0, ProjectionTriangle);
    }
    bool flushed = st.flushIfChanged();
    st.drawCall.minWorldIndex = 0;
    st.drawCall.maxWorldIndex = 0;
    if (flushed) {
        st.refreshDraw();
    }
    DrawData& data = w.drawData;
    data.rawPositions.insert(data.rawPositions.end(), positions, positions + count * 12);
    data.rawTexcoords.insert(data.rawTexcoords.end(), texcoords, texcoords + count * 6);
    data.rawColors.insert(data.rawColors.end(), colors, colors + count * 12);
    st.drawCall.triangleCount += int32_t(count);

    const FixedPointRect scissor = this->scissor();
    if (scissor.isNull()) {
        return;
    }
    FixedPointRect bounds;
    for (uint32_t v = 0; v < count * 3; v++) {
        float x = positions[v * 4], y = positions[v * 4 + 1];
        bounds.includePixelBox(x, y, x, y);
    }
    mergeDrawn(w.currentFramebufferPair(), scissor, bounds, otherModeL);
}

} // namespace Prism
