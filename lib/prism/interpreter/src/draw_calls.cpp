// Draw calls of the State: the refresh from the RSP and RDP state that changed, the tiles a draw
// samples and the flush into the current framebuffer pair.
#include <algorithm>

#include "prism/gbi_encoding.hpp"
#include "prism/interpreter/combiner.hpp"
#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"
#include "tiles.hpp"

namespace Prism {

using namespace tiles;

namespace {

// Width or height in texels sampled from a tile: the mask's wrap, or the clamp extent.
uint32_t sampleExtent(uint8_t mask, uint8_t clampMirror, int32_t upper, int32_t lower) {
    uint32_t masked = mask != 0 ? (1u << mask) : 0xFFFF;
    uint32_t clamped = 0xFFFF;
    if (mask == 0 || (clampMirror & kClamp) != 0) {
        clamped = uint32_t(std::max(1, ((lower - upper) + 4) / 4));
    }
    return std::min(masked, clamped);
}

uint32_t nativeSampler(const TileDescriptor& t, uint32_t cms, uint32_t cmt) {
    if (t.masks != 0 && (cms & kClamp) != 0 && (int32_t(t.lrs) / 4 + 1 - int32_t(t.uls) / 4) != (1 << t.masks)) {
        return 0;
    }
    if (t.maskt != 0 && (cmt & kClamp) != 0 && (int32_t(t.lrt) / 4 + 1 - int32_t(t.ult) / 4) != (1 << t.maskt)) {
        return 0;
    }
    static constexpr uint32_t kRows[3][4] = {{1, 2, 3, 3}, {4, 5, 6, 6}, {7, 8, 9, 9}};
    uint32_t s = cms | (t.masks == 0 ? 2 : 0);
    uint32_t column = cmt | (t.maskt == 0 ? 2 : 0);
    if (s >= 2) {
        return kRows[2][column];
    }
    if (s == 1) {
        return kRows[1][column];
    }
    return t.masks != 0 ? kRows[0][column] : 0;
}

} // namespace

bool State::flushIfChanged() {
    if (changeBits == 0) {
        return false;
    }
    flushDraw();
    return true;
}

void State::refreshDraw() {
    const uint32_t bits = changeBits;
    auto changed = [bits](uint32_t bit) { return (bits & (1u << bit)) != 0; };
    RDPParams& p = drawCall.rdpParams;
    if (changed(ChangeScissor)) {
        int32_t top = rdp->scissorStackSize - 1;
        drawCall.scissor = rdp->scissorStack[top];
        drawCall.scissorMode = rdp->scissorModeStack[top];
        drawCall.scissorLeftOrigin = int16_t(rdp->scissorLeftOrigins[top]);
        drawCall.scissorRightOrigin = int16_t(rdp->scissorRightOrigins[top]);
    }
    if (changed(ChangeCombine)) {
        drawCall.combine = rdp->combine();
    }
    if (changed(ChangeOtherMode)) {
        drawCall.otherMode = (uint64_t(rdp->otherModeH) << 32) | rdp->otherModeL;
    }
    if (changed(ChangeTexture)) {
        drawCall.textureOn = textureOn;
        drawCall.textureTile = textureTile;
        drawCall.textureLevels = textureLevels;
    }
    if (changed(ChangeGeometryMode)) {
        drawCall.geometryMode = rsp->geometryMode();
    }
    if (changed(ChangePrimColor)) {
        int32_t top = rdp->primColorStackSize - 1;
        p.primColor = rdp->primColorStack[top];
        p.primLOD = {rdp->primLODStack[top].x, rdp->primLODStack[top].y};
    }
    if (changed(ChangeEnvColor)) {
        p.envColor = rdp->envColorStack[rdp->envColorStackSize - 1];
    }
    if (changed(ChangeFogColor)) {
        p.fogColor = rdp->fogColorStack[rdp->fogColorStackSize - 1];
    }
    if (changed(ChangeFillColor)) {
        drawCall.fillColor = rdp->fillColorStack[rdp->fillColorStackSize - 1];
    }
    if (changed(ChangeBlendColor)) {
        p.blendColor = rdp->blendColorStack[rdp->blendColorStackSize - 1];
    }
    if (changed(ChangeLights)) {
        lit = rsp->lightCount > 0 ? 1 : 0;
    }
    if (changed(ChangePrimDepth)) {
        const float4& d = rdp->primDepthStack[rdp->primDepthStackSize - 1];
        p.primDepth = {d.x, d.y};
    }
    if (changed(ChangeConvert)) {
        std::copy(std::begin(rdp->convertK), std::end(rdp->convertK), p.convertK);
    }
    if (changed(ChangeKey)) {
        p.keyCenter = {rdp->keyCenter.x, rdp->keyCenter.y, rdp->keyCenter.z};
        p.keyScale = {rdp->keyScale.x, rdp->keyScale.y, rdp->keyScale.z};
    }
    if (changed(ChangeObjRenderMode)) {
        drawCall.objRenderMode = rsp->objRenderMode;
    }
    if (changed(ChangeVertexTest)) {
        drawCall.vertexTestMode = rsp->vertexTestMode;
        drawCall.vertexTestIndex = rsp->vertexTestIndex;
    }
    if (changed(ChangeExtendedDraw)) {
        drawCall.extendedDrawFlags = rdp->extendedDrawFlags;
        drawCall.extendedDrawValue = rdp->extendedDrawValue;
        drawCall.extendedDrawValue16 = rdp->extendedDrawValue16;
    }
    if (changed(ChangeCombine) || changed(ChangeTexture) || changed(ChangeOtherMode)) {
        refreshTiles();
    }
    changeBits = 0;
}

void State::refreshTiles() {
    DrawData& data = workload().drawData;
    const uint32_t otherModeH = drawCall.otherModeH();
    const bool tlut = (otherModeH & kTlutBits) != 0;
    uint32_t count;
    if ((otherModeH & kTextureLod) != 0) {
        count = drawCall.textureLevels;
    } else if (combinerUsesTexel(drawCall.combine, otherModeH, 1, false)) {
        count = 2;
    } else {
        count = combinerUsesTexel(drawCall.combine, otherModeH, 0, false) ? 1 : 0;
    }
    drawCall.tileIndex = uint32_t(data.rdpTiles.size());
    drawCall.tileCount = count;
    data.rdpTiles.resize(data.rdpTiles.size() + count);
    data.callTiles.resize(data.callTiles.size() + count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t tileNumber = (drawCall.textureTile + i) % 8;
        const TileDescriptor& t = rdp->tiles[tileNumber];
        DrawCallTile& record = data.callTiles[drawCall.tileIndex + i];
        RDPTile& gpu = data.rdpTiles[drawCall.tileIndex + i];
        if (t.line == 0) {
            record.used = 0;
            continue;
        }
        record.used = 1;
        record.descriptor = t;
        record.texelsPerLine = isRgba32(t) ? uint32_t(t.line) << 2 : uint32_t(t.line) << (4 - t.siz);
        uint32_t width = sampleExtent(t.masks, t.cms, t.uls, t.lrs);
        uint32_t height = sampleExtent(t.maskt, t.cmt, t.ult, t.lrt);
        record.sampleWidth = uint16_t(width);
        record.sampleHeight = uint16_t(height);
        record.tlutMode = otherModeH & kTlutBits;
        record.tmemOverflow = overflowsTmem(t, width, height, tlut) ? 1 : 0;
        record.texture = rdp->tileReplacementHashes[tileNumber];
        bool framebufferTile = sampleFramebufferTile(record, width, height, tlut);

        uint32_t cms = t.cms, cmt = t.cmt;
        uint16_t lrs = t.lrs, lrt = t.lrt;
        if (!drawCall.textureOn) {
            lrs = t.uls;
            lrt = t.ult;
            cms |= kClamp;
            cmt |= kClamp;
        }
        TileDescriptor sampled = t;
        sampled.lrs = lrs;
        sampled.lrt = lrt;
        gpu.fmt = t.fmt;
        gpu.siz = t.siz;
        gpu.stride = uint32_t(t.line) * 8;
        gpu.address = uint32_t(t.tmem) * 8;
        gpu.palette = t.palette;
        gpu.masks = t.masks != 0 ? 1u << t.masks : 0;
        gpu.maskt = t.maskt != 0 ? 1u << t.maskt : 0;
        gpu.shifts = kShiftTable[t.shifts & 15];
        gpu.shiftt = kShiftTable[t.shiftt & 15];
        gpu.uls = float(t.uls) * 0.25f;
        gpu.ult = float(t.ult) * 0.25f;
        gpu.lrs = float(lrs) * 0.25f;
        gpu.lrt = float(lrt) * 0.25f;
        gpu.cms = cms | (t.masks == 0 ? kClamp : 0);
        gpu.cmt = cmt | (t.maskt == 0 ? kClamp : 0);
        gpu.nativeSampler = framebufferTile ? 0 : nativeSampler(sampled, cms, cmt);
    }
    // The loads recorded since the last refresh are replayed before this draw.
    uint32_t loads = uint32_t(data.loadOperations.size());
    if (loads > loadOperationsTaken) {
        if (drawCall.loadCount == 0) {
            drawCall.loadStart = int32_t(loadOperationsTaken);
        }
        drawCall.loadCount += int32_t(loads - loadOperationsTaken);
        loadOperationsTaken = loads;
    }
}

bool State::sampleFramebufferTile(DrawCallTile& record, uint32_t width, uint32_t height, bool tlut) {
    const TileDescriptor& t = record.descriptor;
    const bool rgba32 = isRgba32(t);
    uint32_t start = (tlut || rgba32) ? t.tmem % 256 : t.tmem;
    uint32_t end = start + (height - 1) * t.line + ((width << std::min<uint32_t>(t.siz, 2)) >> 4);
    uint32_t limit = rgba32 ? 256 : 512;
    if (end > limit) {
        start = 0;
        end = limit;
    }
    TmemTileMatch match = framebufferManager.lookupTmemTile(start, end, record.texelsPerLine, t.siz, t.fmt, tlut,
                                                            t.palette);
    if (emulatorConfiguration.copyWithGPU && match.found) {
        record.framebufferTile = 1;
        record.texture = match.tileCopyId;
        record.framebufferTileWidth = uint16_t(match.width);
        record.framebufferTileHeight = uint16_t(match.height);
        record.framebufferTileFlags[0] = (match.needsReinterpret || tlut) ? 1 : 0;
        record.framebufferTileFlags[2] = match.pendingOverlap ? 1 : 0;
        record.framebufferSiz = match.siz;
        record.framebufferFormat = match.format;
        return true;
    }
    record.framebufferSync = match.pendingOverlap ? 1 : 0;
    return false;
}

void State::flushDraw() {
    if (drawCall.triangleCount == 0) {
        return;
    }
    Workload& w = workload();
    drawCall.cullBothMask = rsp->cullBothMask;
    drawCall.shadingSmoothMask = rsp->shadingSmoothMask;
    drawCall.noNearClipping = rsp->noNearClipping;
    drawCall.changeBits = changeBits;
    drawCall.drawIndex = w.drawCallCount++;
    FramebufferPair& pair = w.currentFramebufferPair();
    pair.addDrawCall(drawCall);
    if (lit) {
        // The game's lights of a lit draw feed its projection's light estimate.
        Projection& projection = pair.projections[pair.projectionCount - 1];
        bool skipMarked = rsp->gbi != nullptr && rsp->gbi->flags.pointLighting &&
                          (drawCall.geometryMode & gbi::geometry::G_POINT_LIGHTING) != 0;
        uint32_t count = std::min<uint32_t>(rsp->lightNumber, 7);
        auto bytes = [this](uint32_t slot) {
            const uint8_t* l = rsp->rawLights[slot];
            return N64LightBytes{l[0 ^ 3], l[1 ^ 3], l[2 ^ 3], l[3 ^ 3], int8_t(l[8 ^ 3]), int8_t(l[9 ^ 3]),
                                 int8_t(l[10 ^ 3])};
        };
        for (uint32_t i = 0; i < count; i++) {
            accumulateDirectionalLight(projection.accumulator, bytes(i), skipMarked);
        }
        accumulateAmbientLight(projection.accumulator, bytes(count));
    }
    if (groupOpen) {
        if (group.drawCount == 0) {
            group.pairIndex = w.currentFramebufferPairIndex();
            group.projectionIndex = pair.projectionCount - 1;
            group.drawIndex = drawCall.drawIndex;
        }
        group.drawCount++;
    }
    if (drawCall.vertexTestMode == VertexTestEnd) {
        insideVertexTest = 0;
    } else if (drawCall.vertexTestMode == VertexTestBegin) {
        insideVertexTest = 1;
    }
    if (insideVertexTest) {
        w.faceIndexCapacityCount += 3 * uint32_t(drawCall.triangleCount);
    }
    drawCall.rect.reset();
    drawCall.loadStart = 0;
    drawCall.loadCount = 0;
    drawCall.minWorldIndex = 0xFFFF;
    drawCall.maxWorldIndex = 0;
    drawCall.triangleCount = 0;
}

} // namespace Prism
