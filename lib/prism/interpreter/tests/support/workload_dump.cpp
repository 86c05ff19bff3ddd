#include "workload_dump.hpp"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Prism::testing {

namespace {

class Out {
public:
    Out& operator()(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text += buffer;
        return *this;
    }
    Out& f(float v) {
        text += dumpFloat(v);
        return *this;
    }
    Out& floats(const float* v, size_t n) {
        text += "(";
        for (size_t i = 0; i < n; i++) {
            if (i > 0) {
                text += " ";
            }
            f(v[i]);
        }
        text += ")";
        return *this;
    }
    Out& matrix(const float4x4& m) { return floats(&m.m[0][0], 16); }
    Out& rect(const FixedPointRect& r) {
        if (r == FixedPointRect::null()) {
            text += "(null)";
            return *this;
        }
        return (*this)("(%d %d %d %d)", r.ulx, r.uly, r.lrx, r.lry);
    }
    void end() { text += "\n"; }
    std::string text;
};

void dumpVertices(Out& o, const DrawData& d) {
    for (uint32_t i = 0; i < d.vertexCount(); i++) {
        o("vertex %u pos", i).floats(&d.pos[i * 3], 3);
        o(" vel").floats(&d.vel[i * 3], 3);
        o(" tc").floats(&d.tc[i * 2], 2);
        o(" tcVel").floats(&d.tcVel[i * 2], 2);
        o(" col(%u %u %u %u)", d.colNorm[i * 4], d.colNorm[i * 4 + 1], d.colNorm[i * 4 + 2], d.colNorm[i * 4 + 3]);
        o(" viewProj %u world %u fog %u light %u lights %u lookAt %u", d.viewProjIndices[i], d.worldIndices[i],
          d.fogIndices[i], d.lightIndices[i], d.lightCounts[i], d.lookAtIndices[i]);
        o(" clip").floats(&d.posTransformed[i].x, 4);
        o(" screen").floats(&d.posScreen[i].x, 4);
        o.end();
    }
    for (size_t i = 0; i + 2 < d.faceIndices.size(); i += 3) {
        o("triangle %zu %u %u %u", i / 3, d.faceIndices[i], d.faceIndices[i + 1], d.faceIndices[i + 2]).end();
    }
    for (size_t i = 0; i + 1 < d.modifyPos.size(); i += 2) {
        o("modify %zu vertex %u %s 0x%08X", i / 2, d.modifyPos[i] / 2, (d.modifyPos[i] & 1) ? "z" : "xy",
          d.modifyPos[i + 1])
            .end();
    }
}

void dumpTransforms(Out& o, const DrawData& d, const Workload& w) {
    for (size_t i = 0; i < d.worldTransforms.size(); i++) {
        o("world %zu group %u segmented 0x%08X physical 0x%08X first %u m", i, d.worldGroupIndices[i],
          d.worldSegmentAddresses[i], d.worldPhysicalAddresses[i], d.worldFirstVertices[i])
            .matrix(d.worldTransforms[i])
            .end();
    }
    for (size_t i = 0; i < d.viewTransforms.size(); i++) {
        const RSPViewport& v = d.viewports[i];
        o("projection %zu group %u origin %u clip(%d %d %d %d) scale", i, d.viewProjGroupIndices[i],
          d.viewportOrigins[i], d.clipRatios[i * 4], d.clipRatios[i * 4 + 1], d.clipRatios[i * 4 + 2],
          d.clipRatios[i * 4 + 3])
            .floats(&v.scale.x, 3);
        o(" translate").floats(&v.translate.x, 3);
        o(" view").matrix(d.viewTransforms[i]);
        o(" proj").matrix(d.projTransforms[i]);
        o(" viewProj").matrix(d.viewProjTransforms[i]);
        o.end();
    }
    for (size_t i = 0; i < d.transformGroups.size(); i++) {
        const TransformGroup& g = d.transformGroups[i];
        o("group %zu id 0x%08X settings %u %u %u %u %u %u %u %u %u %u %u %u %u", i, g.id, g.decompose, g.position,
          g.rotation, g.scale, g.skew, g.perspective, g.vertex, g.texcoord, g.tile, g.lookAt, g.order, g.aspect,
          g.edit)
            .end();
    }
    for (const auto& [key, value] : w.worldAddressMap) {
        o("address 0x%08X -> %u", key, value).end();
    }
}

void dumpLighting(Out& o, const DrawData& d) {
    for (size_t i = 0; i < d.fogs.size(); i++) {
        o("fog %zu mul ", i).f(d.fogs[i].mul)(" offset ").f(d.fogs[i].offset).end();
    }
    for (size_t i = 0; i < d.lights.size(); i++) {
        const RSPLight& l = d.lights[i];
        o("light %zu posDir", i).floats(&l.posDir.x, 3);
        o(" col").floats(&l.col.x, 3);
        o(" colc").floats(&l.colc.x, 3);
        o(" k %u %u %u", l.kc, l.kl, l.kq).end();
    }
    for (size_t i = 0; i < d.lookAts.size(); i++) {
        o("lookAt %zu x", i).floats(&d.lookAts[i].x.x, 3);
        o(" y").floats(&d.lookAts[i].y.x, 3).end();
    }
}

// What the rectangle commands and the end of frame wrote into a draw.
void dumpFinishedDraw(Out& o, const DrawCall& c) {
    const RenderParams& p = c.renderParams;
    o("      finished cc 0x%08X/%08X om 0x%08X/%08X flags 0x%08X index %u face %u loads %d+%d rect", p.ccL, p.ccH,
      p.omL, p.omH, p.flags, c.indexStart, c.faceIndexStart, c.loadStart, c.loadCount)
        .rect(c.rect);
    o(" dsdx %d dtdy %d origins %d/%d rectValue %u extended 0x%X/0x%X/0x%X fill 0x%08X", c.rectDsdx, c.rectDtdy,
      c.rectLeftOrigin, c.rectRightOrigin, c.rectExtendedValue, c.extendedDrawFlags, c.extendedDrawValue,
      c.extendedDrawValue16, c.fillColor);
    o(" bias ").f(c.material.depthDecalBias);
    o(" self").floats(&c.material.selfLight.x, 3);
    o.end();
}

void dumpDraw(Out& o, const DrawCall& c, bool finished) {
    o("    draw %u triangles %d world %u..%u geometry 0x%08X otherMode 0x%016" PRIX64 " combine 0x%016" PRIX64,
      c.drawIndex, c.triangleCount, c.minWorldIndex, c.maxWorldIndex, c.geometryMode, c.otherMode, c.combine);
    o(" tiles %u+%u texture %u/%u/%u cull 0x%X smooth 0x%X noNear %u vertexTest %u/%u changes 0x%08X scissor",
      c.tileIndex, c.tileCount, c.textureOn, c.textureTile, c.textureLevels, c.cullBothMask, c.shadingSmoothMask,
      c.noNearClipping, c.vertexTestMode, c.vertexTestIndex, c.changeBits)
        .rect(c.scissor);
    o(" prim").floats(&c.rdpParams.primColor.x, 4);
    o(" env").floats(&c.rdpParams.envColor.x, 4);
    o.end();
    if (finished) {
        dumpFinishedDraw(o, c);
    }
}

void dumpPairs(Out& o, const Workload& w, bool finished) {
    for (uint32_t i = 0; i < w.fbPairCount; i++) {
        const FramebufferPair& p = w.fbPairs[i];
        o("pair %u color 0x%08X fmt %u siz %u width %u depth 0x%08X close %u list 0x%08X/%" PRIu64
          " draws %u depthRW %u/%u fillOnly %u cycles %u %u %u %u",
          i, p.colorAddress, p.colorFmt, p.colorSiz, p.colorWidth, p.depthAddress, p.closeReason,
          p.displayListAddress, p.displayListCounter, p.drawCallCount, p.readsDepth, p.writesDepth,
          p.onlyFillRects, p.cycleCounts[0], p.cycleCounts[1], p.cycleCounts[2], p.cycleCounts[3]);
        o(" scissor").rect(p.scissorRect);
        o(" drawn").rect(p.drawColorRect);
        o(" depthDrawn").rect(p.drawDepthRect);
        o.end();
        for (uint32_t j = 0; j < p.projectionCount; j++) {
            const Projection& pr = p.projections[j];
            o("  projection %u type %u transform %u draws %u rect", j, pr.type, pr.transformIndex,
              pr.drawCallCount)
                .rect(pr.rect);
            o(" lightDirections %zu ambient %u", pr.accumulator.directionSums.size(), pr.accumulator.ambientCount);
            o.end();
            for (uint32_t k = 0; k < pr.drawCallCount; k++) {
                dumpDraw(o, pr.drawCalls[k], finished);
            }
        }
        for (const auto* list : {&p.fbOperationsFirst, &p.fbOperationsSecond}) {
            for (const FramebufferOperation& op : *list) {
                const TileCopyDescriptor& d = op.descriptor;
                o("  operation %u address 0x%08X id %" PRIu64 " source %" PRIu64
                  " copy %u/%u (%u %u %u %u) line %u slot %u sizes %u/%u formats %u/%u flag %u palette 0x%016" PRIX64,
                  op.type, op.address, op.id, op.otherId, d.siz, d.format, d.left, d.top, d.right, d.bottom,
                  d.lineWidth, d.slot, op.sourceSiz, op.destinationSiz, op.sourceFormat, op.destinationFormat,
                  op.flag, op.paletteHash)
                    .end();
            }
        }
    }
}

void dumpFrame(Out& o, const Workload& w) {
    const DrawData& d = w.drawData;
    o("frame id %" PRIu64 " present %" PRIu64 " rate %u vi %u %u dither ", w.workloadId, w.presentId, w.gameRate,
      w.viInfo[0], w.viInfo[1])
        .f(w.ditherNoiseStrength)(" wrap")
        .floats(w.frameFloats, 2)
        .end();
    for (size_t i = 0; i < d.loadOperations.size(); i++) {
        const LoadOperation& l = d.loadOperations[i];
        const TileDescriptor& t = l.tile;
        o("load %zu type %u tile %u (%u %u %u %u) image 0x%08X fmt %u siz %u width %u tileFmt %u tileSiz %u line %u "
          "tmem %u palette %u",
          i, l.type, l.tileIndex, l.uls, l.ult, l.lrs, l.lrt, l.texture.address, l.texture.fmt, l.texture.siz,
          l.texture.width, t.fmt, t.siz, t.line, t.tmem, t.palette)
            .end();
    }
    for (size_t v = 0; v * 4 < d.rawPositions.size(); v++) {
        o("raw %zu pos", v).floats(&d.rawPositions[v * 4], 4);
        o(" tc").floats(&d.rawTexcoords[v * 2], 2);
        o(" col").floats(&d.rawColors[v * 4], 4).end();
    }
    for (const CheckMessage& m : w.checkMessages) {
        o("message %d (%u %u %u) %s", m.kind, m.indices[0], m.indices[1], m.indices[2], m.text.c_str()).end();
    }
    for (const DrawCallGroup& g : w.drawCallGroups) {
        o("drawGroup key 0x%016" PRIX64 " pair %u projection %u draw %u count %u", g.key, g.pairIndex,
          g.projectionIndex, g.drawIndex, g.drawCount)
            .end();
    }
}

void dumpTiles(Out& o, const DrawData& d) {
    for (size_t i = 0; i < d.rdpTiles.size(); i++) {
        const RDPTile& t = d.rdpTiles[i];
        const DrawCallTile& c = d.callTiles[i];
        o("tile %zu used %u fmt %u siz %u stride %u address %u palette %u mask %u/%u shift ", i, c.used, t.fmt,
          t.siz, t.stride, t.address, t.palette, t.masks, t.maskt)
            .f(t.shifts)("/")
            .f(t.shiftt)(" st")
            .floats(&t.uls, 4);
        o(" cm %u/%u sampler %u size %ux%u overflow %u", t.cms, t.cmt, t.nativeSampler, c.sampleWidth,
          c.sampleHeight, c.tmemOverflow);
        o(" texture 0x%016" PRIX64 " sampled", c.texture).rect(c.sampledRect);
        o(" fb %u/%u %ux%u tlut 0x%X", c.framebufferTile, c.framebufferSync, c.framebufferTileWidth,
          c.framebufferTileHeight, c.tlutMode)
            .end();
    }
}

} // namespace

std::string dumpFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g~%08X", double(value), bits);
    return buffer;
}

std::string dumpWorkload(const Workload& w) {
    Out o;
    const DrawData& d = w.drawData;
    o("workload pairs %u draws %u vertices %u triangles %zu vertexTestIndices %u", w.fbPairCount, w.drawCallCount,
      d.vertexCount(), d.faceIndices.size() / 3, w.faceIndexCapacityCount)
        .end();
    dumpVertices(o, d);
    dumpTransforms(o, d, w);
    dumpLighting(o, d);
    // Only a workload that went through the end of frame has its stamps and finished draws.
    const bool finished = w.workloadId != 0;
    if (finished) {
        dumpFrame(o, w);
    }
    dumpPairs(o, w, finished);
    dumpTiles(o, d);
    return o.text;
}

} // namespace Prism::testing
