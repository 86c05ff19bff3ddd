// The end of frame: run by the full sync of the frame's last list on the graphics thread. It
// closes the last draw and pair, checks the frame's texture tiles, builds each draw's render
// flags, replays the texture loads into tile textures, stamps the workload and hands it to the
// workload queue, then resets the interpreter for the next frame.
//
// Steps that need the device (uploads, rendering pairs to RAM, the raster shader cache), the
// texture cache, the preset libraries, the inspector or the present queue are skipped while
// those services are not set up; tile hashes are computed and recorded all the same.
#include <algorithm>
#include <cmath>

#include "prism/interpreter/combiner.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/render/pixel_conversions.hpp"
#include "prism/render/workload_queue.hpp"
#include "tiles.hpp"

namespace Prism {

using namespace tiles;

namespace {

constexpr const char* kHorizontalClamp =
    "Texture tile #%u: The tile uses horizontal clamp, but the left coordinate is a higher value than the right "
    "coordinate. Only one column of pixels can be used.";
constexpr const char* kVerticalClamp =
    "Texture tile #%u: The tile uses vertical clamp, but the top coordinate is a higher value than the bottom "
    "coordinate. Only one row of pixels can be used.";
constexpr const char* kTmemOverflow =
    "Texture tile #%u: The tile can sample more bytes than what TMEM can hold due to using a big mask or big clamp "
    "coordinates. Unable to provide a fast path for texture sampling.";
constexpr const char* kBlender =
    "Unable to provide a fast rendering path for blender with non-standard behavior. The render mode might not be "
    "intentional.";

// Render flag bits.
constexpr uint32_t FlagRectangle = 1u << 0;
constexpr uint32_t FlagNoNearClipping = 1u << 1;
constexpr uint32_t FlagCulling = 1u << 2;
constexpr uint32_t FlagSmoothShading = 1u << 3;
constexpr uint32_t FlagFiltering = 1u << 4;
constexpr uint32_t FlagBlenderMemoryOnly = 1u << 5;
constexpr uint32_t FlagBlenderSecondPattern = 1u << 6;
constexpr uint32_t FlagTilesDiffer = 1u << 7;
constexpr uint32_t FlagRawTmem = 1u << 8;
constexpr uint32_t FlagTexel0 = 1u << 17;
constexpr uint32_t FlagTexel1 = 1u << 18;
constexpr uint32_t FlagUpscale2D = 1u << 27;
constexpr uint32_t FlagScaleLod = 1u << 28;
constexpr uint32_t FlagHighPrecision = 1u << 29;

// The texels a tile samples along one axis, from the texture coordinates its primitives reached
// (shifted) relative to the tile's upper-left corner, limited by its clamp or mask.
struct Extent {
    int64_t low, high;
};

Extent sampledExtent(int32_t minimum, int32_t maximum, bool empty, uint8_t shift, uint16_t ul, uint16_t lr,
                     uint8_t mask, uint8_t clampMirror) {
    Extent e;
    if (empty) {
        e = {INT32_MIN, INT32_MAX};
    } else {
        float scale = kShiftTable[shift & 15];
        e.low = int64_t(scale * float(minimum)) - ul / 4;
        e.high = int64_t(std::ceil(scale * float(maximum))) - ul / 4;
    }
    if ((clampMirror & kClamp) != 0 || mask == 0) {
        e.low = std::max<int64_t>(e.low, 0);
        e.high = std::min<int64_t>(e.high, int64_t(std::ceil((int32_t(lr) - int32_t(ul)) / 4.0f)));
    }
    if (mask != 0) {
        e.high = e.low < 0 ? (int64_t(1) << mask) : std::min<int64_t>(int64_t(1) << mask, e.high);
    }
    return e;
}

uint16_t clampedExtent(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The blender's memory-colour patterns; bits 5 and 6 select the shaders' paths for the
// non-standard two-cycle ones.
struct Blender {
    uint32_t p0, a0, m0, b0, p1, a1, m1, b1;
    explicit Blender(uint32_t l)
        : p0((l >> 30) & 3), a0((l >> 26) & 3), m0((l >> 22) & 3), b0((l >> 18) & 3), p1((l >> 28) & 3),
          a1((l >> 24) & 3), m1((l >> 20) & 3), b1((l >> 16) & 3) {}
    bool firstReadsMemory() const { return (p0 == 1 || m0 == 1) && a0 != 3 && (b0 == 1 || b0 == 2); }
    bool secondReadsMemory() const { return (p1 == 1 || m1 == 1) && a1 != 3 && (b1 == 1 || b1 == 2); }
    bool standardTwoCycle() const {
        bool firstOdd = (p0 == 1 || m0 == 1) && a0 != 3 && b0 != 3 && !(m0 == p0 && b0 == 0);
        return !secondReadsMemory() && !firstOdd;
    }
};

} // namespace

void State::checkTextureTiles(Workload& w, bool developerMode) {
    std::vector<DrawCallTile>& records = w.drawData.callTiles;
    for (uint32_t k = 0; k < records.size(); k++) {
        DrawCallTile& tile = records[k];
        if (tile.used == 0) {
            continue;
        }
        const TileDescriptor& t = tile.descriptor;
        if (developerMode) {
            if (((t.cms & kClamp) != 0 || t.masks == 0) && t.lrs < t.uls) {
                w.checkMessages.push_back({1, formatString(kHorizontalClamp, k), {k, 0, 0}});
            }
            if (((t.cmt & kClamp) != 0 || t.maskt == 0) && t.lrt < t.ult) {
                w.checkMessages.push_back({1, formatString(kVerticalClamp, k), {k, 0, 0}});
            }
        }
        if (tile.framebufferTile == 0 && tile.tmemOverflow == 0) {
            continue;
        }
        const FixedPointRect& b = tile.sampledRect;
        const bool empty = b.isNull();
        Extent s = sampledExtent(b.ulx, b.lrx, empty, t.shifts, t.uls, t.lrs, t.masks, t.cms);
        Extent u = sampledExtent(b.uly, b.lry, empty, t.shiftt, t.ult, t.lrt, t.maskt, t.cmt);
        if (tile.framebufferTile != 0) {
            if (tile.framebufferTileWidth < s.high || tile.framebufferTileHeight < u.high) {
                // The copy does not cover what the tile samples: it samples its TMEM bytes.
                tile.framebufferTile = 0;
                tile.texture = 0;
            } else {
                tile.tmemOverflow = 0;
            }
        }
        if (tile.tmemOverflow == 0) {
            continue;
        }
        if (tile.sampleWidth >= 4097 || tile.sampleHeight >= 4097) {
            tile.sampleWidth = clampedExtent(s.high);
            tile.sampleHeight = clampedExtent(u.high);
            tile.tmemOverflow = overflowsTmem(t, tile.sampleWidth, tile.sampleHeight, tile.tlutMode != 0) ? 1 : 0;
        }
        if (developerMode && tile.tmemOverflow != 0) {
            w.checkMessages.push_back({1, formatString(kTmemOverflow, k), {k, 0, 0}});
        }
    }
}

void State::buildRenderParams(Workload& w, bool developerMode, bool threePointFiltering) {
    DrawData& data = w.drawData;
    uint32_t faceIndexStart = 0, indexStart = 0;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection& projection = pair.projections[j];
            const bool faces = projection.usesFaceIndices();
            for (uint32_t k = 0; k < projection.drawCallCount; k++) {
                DrawCall& draw = projection.drawCalls[k];
                draw.interpolationEnabled = 1;
                draw.highlightColor = 0;
                uint32_t& running = faces ? faceIndexStart : indexStart;
                (faces ? draw.faceIndexStart : draw.indexStart) = running;
                running += 3 * uint32_t(std::max(0, draw.triangleCount));

                const uint32_t l = draw.otherModeL(), h = draw.otherModeH();
                RenderParams params{uint32_t(draw.combine), uint32_t(draw.combine >> 32), l, h, 0};
                uint32_t& flags = params.flags;
                const uint32_t cycle = (h >> 20) & 3;
                const bool forceBlend = (l & (1u << 14)) != 0;
                const Blender blender(l);
                bool report = false;
                if (cycle == 0 && forceBlend) {
                    report = blender.firstReadsMemory();
                } else if (cycle == 1 && forceBlend) {
                    if (!blender.standardTwoCycle()) {
                        bool noOthers = blender.p0 == 0 && blender.p1 == 0 && blender.a0 == 0 && blender.a1 == 0 &&
                                        blender.b0 == 0 && blender.b1 == 0;
                        if (blender.m0 == 1 && blender.m1 == 1 && noOthers) {
                            flags |= FlagBlenderMemoryOnly;
                        } else if (blender.m0 == 1 && blender.m1 == 1 && blender.b0 == 0 && blender.b1 == 0 &&
                                   blender.p1 == 0 && blender.p0 != 1) {
                            flags |= FlagBlenderSecondPattern;
                        } else {
                            report = true;
                        }
                    }
                } else if (cycle == 1) {
                    report = blender.firstReadsMemory();
                }
                if (report && developerMode) {
                    w.checkMessages.push_back({2, formatString("%s", kBlender), {p, j, k}});
                }

                const uint32_t filtering = (draw.extendedDrawFlags >> 1) & 3;
                if (filtering == 2 || (filtering == 1 && ((h >> 12) & 3) == 2) || !threePointFiltering) {
                    flags |= FlagFiltering;
                }
                if (projection.type == ProjectionRectangle) {
                    flags |= FlagRectangle;
                }
                if (combinerUsesTexel(draw.combine, h, 0, true)) {
                    flags |= FlagTexel0;
                }
                if (combinerUsesTexel(draw.combine, h, 1, true)) {
                    flags |= FlagTexel1;
                }
                if (highPrecisionColor) {
                    flags |= FlagHighPrecision;
                }
                flags |= (sampleCountExponent & 3) << 30;
                const bool lod = (h & kTextureLod) != 0;
                if (lod && (enhancementConfiguration.scaleLOD || (draw.extendedDrawFlags & 8) != 0)) {
                    flags |= FlagScaleLod;
                }
                bool upscale = true;
                if (projection.type == ProjectionRectangle) {
                    bool marked = (draw.extendedDrawFlags & 1) != 0;
                    switch (userConfiguration.upscale2D) {
                    case UserConfiguration::Upscale2D::All: upscale = true; break;
                    case UserConfiguration::Upscale2D::Original: upscale = marked; break;
                    case UserConfiguration::Upscale2D::ScaledOnly:
                        upscale = marked || !isUnitTextureStep(draw.rectDsdx, draw.rectDtdy);
                        break;
                    }
                }
                if (upscale) {
                    flags |= FlagUpscale2D;
                }
                if (faces) {
                    flags |= draw.noNearClipping != 0 ? FlagNoNearClipping : 0;
                    flags |= (draw.geometryMode & draw.cullBothMask) != 0 ? FlagCulling : 0;
                    flags |= (draw.geometryMode & draw.shadingSmoothMask) != 0 ? FlagSmoothShading : 0;
                } else {
                    flags |= FlagNoNearClipping | FlagSmoothShading;
                }

                const DrawCallTile* tilesOfDraw = data.callTiles.data() + draw.tileIndex;
                const RDPTile* gpuTiles = data.rdpTiles.data() + draw.tileIndex;
                const bool inRange = draw.tileIndex + draw.tileCount <= data.callTiles.size();
                if (draw.tileCount > 0 && inRange) {
                    bool differ = false;
                    for (uint32_t i = 0; i < draw.tileCount; i++) {
                        const DrawCallTile& t = tilesOfDraw[i];
                        if (t.tmemOverflow != 0) {
                            flags |= FlagRawTmem;
                        }
                        if (t.framebufferSync != 0 && t.framebufferTile == 0) {
                            pair.orderedProcessing = true;
                        }
                        if (lod && i > 0) {
                            const RDPTile& a = gpuTiles[0];
                            const RDPTile& b = gpuTiles[i];
                            differ = differ || a.cms != b.cms || a.cmt != b.cmt || a.fmt != b.fmt || a.siz != b.siz;
                        }
                    }
                    if (differ) {
                        flags |= FlagTilesDiffer;
                    } else {
                        const RDPTile& first = gpuTiles[0];
                        const RDPTile& second = (draw.tileCount >= 2 && !lod) ? gpuTiles[1] : first;
                        flags |= (first.cms & 3) << 9 | (first.cmt & 3) << 11;
                        flags |= (second.cms & 3) << 13 | (second.cmt & 3) << 15;
                        flags |= (first.nativeSampler & 15) << 19 | (second.nativeSampler & 15) << 23;
                    }
                }
                draw.renderParams = params;
                // Fill draws are clears: they never need a raster shader.
                if (shaderCache != nullptr && cycle != 3) {
                    shaderCache->submitShader(params);
                }
                data.rdpParams.push_back(draw.rdpParams);
                data.renderParams.push_back(params);
            }
        }
    }
}

void State::applyMaterials(Workload& w) {
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        FramebufferPair& pair = w.fbPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection& projection = pair.projections[j];
            for (uint32_t k = 0; k < projection.drawCallCount; k++) {
                DrawCall& draw = projection.drawCalls[k];
                Material m;
                const uint32_t l = draw.otherModeL();
                if (((l >> 10) & 3) == 3) {
                    m.depthOrderBias = m.depthDecalBias = 0.02f; // decal
                }
                if ((l & 0x30) == 0) {
                    m.selfLight = {1, 1, 1}; // neither depth compare nor update
                }
                // The draw-call preset library would apply its matching materials here.
                draw.material = m;
                w.drawData.materials.push_back(m);
            }
        }
    }
}

void State::endFrame() {
    // 1-2: the last draw and pair; operations still pending go to the last pair.
    flushDraw();
    closeFramebufferPair(CloseEndOfFrame);
    Workload& w = workload();
    if (!pendingPairOperations.empty() || !pendingPairAddresses.empty()) {
        if (w.fbPairCount == 0) {
            w.addFramebufferPair(rdp->colorImage.address, rdp->colorImage.fmt, rdp->colorImage.siz,
                                 rdp->colorImage.width, rdp->depthImageAddress);
        }
        FramebufferPair& last = w.fbPairs[w.fbPairCount - 1];
        last.fbOperationsFirst.insert(last.fbOperationsFirst.end(), pendingPairOperations.begin(),
                                      pendingPairOperations.end());
        last.fbAddresses.insert(last.fbAddresses.end(), pendingPairAddresses.begin(), pendingPairAddresses.end());
        pendingPairOperations.clear();
        pendingPairAddresses.clear();
    }
    // 3-5.
    w.ditherNoiseStrength = ditherNoiseStrength;
    w.frameFloats[0] = texcoordWrap[0];
    w.frameFloats[1] = texcoordWrap[1];
    const bool renderToRam = renderToRamOverride != -1 ? renderToRamOverride != 0 : emulatorConfiguration.renderToRAM;
    const bool developerMode = userConfiguration.developerMode;
    // 6-7.
    checkTextureTiles(w, developerMode);
    buildRenderParams(w, developerMode, userConfiguration.threePointFiltering);
    // 8-10: the GPU tiles are resolved on the render thread; uploads, the vertex pass of
    // render-to-RAM and the shader cache need the device.
    w.drawData.gpuTiles.resize(w.drawData.callTiles.size());
    w.updateCounts();
    if (shaderCache != nullptr) {
        shaderCache->waitForUbershader();
    }
    // 11: with render-to-RAM the pairs are also rendered here, on the device, while the texture
    // cache keeps what they sample; otherwise the render thread draws them once every texture
    // registered by the replay is in the cache.
    if (renderToRam && textureCache != nullptr) {
        textureCache->incrementLock();
    }
    if (renderToRam && pairRenderer != nullptr) {
        renderPairsToMemory(w);
    } else {
        replayTextureLoads(w);
    }
    if (!renderToRam && textureCache != nullptr) {
        textureCache->waitForUploadQueue();
    }
    // 12: textures idle for long enough leave the cache, and are registered again when loaded.
    if (textureCache != nullptr) {
        std::vector<uint64_t> evicted;
        if (textureCache->evictTextures(w.interpreterFrame, evicted)) {
            textureHashes.forgetHashes(evicted);
        }
    }
    // 13: the framebuffers' bytes as they stand, so the next check sees only CPU writes.
    if (renderToRam) {
        if (textureCache != nullptr) {
            textureCache->decrementLock();
        }
        framebufferManager.storeHashes(rdram.base(), rdram.size());
        framebufferChangesPending = 1;
    }
    // 14.
    w.gameRate = frameRateOverride != -1 ? uint32_t(int32_t(frameRateOverride)) : viHistory.stableFrameRate();
    if (viHistory.current().vi.isEnabled()) {
        VI::ViewRectangle r = viHistory.current().vi.viewRectangle();
        w.viInfo[0] = r.width;
        w.viInfo[1] = r.height;
        w.viInfo[2] = r.x;
        w.viInfo[3] = r.y;
    }
    // 15.
    displayListTimer.end();
    displayListTimer.log();
    screenUpdateTimer.log();
    screenUpdateTimer.clear();
    // 16: material defaults; no preset library adds lights or materials yet.
    applyMaterials(w);
    // 17.
    w.workloadId = ++lastWorkloadId;
    w.presentId = lastPresentId;
    w.presentedEarly = 0;
    // 18.
    if (queue_ != nullptr) {
        queue_->advanceWriteCursor();
    }
    displayListTimer.clear();
    displayListTimer.start();
    // 19: presenting early needs the present queue.
    resetForNextFrame();
}

void State::renderPairsToMemory(Workload& w) {
    pairRenderer->prepareFrame(w, emulatorConfiguration.postBlendNoise, emulatorConfiguration.postBlendNoiseNegative);
    renderedPairs_ = 0;
    ReplayCursor cursor;
    for (uint32_t i = 0; i < w.fbPairCount; i++) {
        FramebufferPair& pair = w.fbPairs[i];
        // Without GPU copies every pair reads the earlier ones through game memory.
        if (!emulatorConfiguration.copyWithGPU) {
            pair.orderedProcessing = i > 0;
        }
        if (pair.orderedProcessing) {
            renderPairsUpTo(w, i);
        }
        replayPairTextureLoads(w, i, cursor);
    }
    renderPairsUpTo(w, w.fbPairCount);
}

void State::renderPairsUpTo(Workload& w, uint32_t end) {
    if (end <= renderedPairs_) {
        return;
    }
    // The batch samples what the replay so far put into the texture cache.
    if (textureCache != nullptr) {
        textureCache->waitForUploadQueue();
    }
    pairRenderer->renderPairs(w, renderedPairs_, end, rdram.base(), rdram.size());
    renderedPairs_ = end;
}

void State::resetForNextFrame() {
    if (queue_ != nullptr) {
        int32_t index = queue_->writeIndex();
        setWorkload(&queue_->slot(index), uint32_t(index));
    } else {
        setWorkload(nullptr, (workloadIndex_ + 1) & 1);
    }
    workload().resetWithFrame(frameCounter++);
    framebufferManager.startFrame();
    framebufferManager.resetFrameCounters();
    framebufferManager.resetReinterpretSets();
    if (interpreter != nullptr) {
        interpreter->extendedOpcode = 0;
    }
    texcoordWrap[0] = texcoordWrap[1] = 8092.0f;
    frameRateOverride = -1;
    renderToRamOverride = -1;
    insideVertexTest = 0;
    ditherNoiseStrength = 1.0f;
    extendedRdramAddressing = 0;
    rsp->resetExtendedState();
    rdp->resetExtendedState();
    drawCall = DrawCall{};
    changeBits = AllChangeBits;
    loadOperationsTaken = 0;
    groupOpen = false;
}

} // namespace Prism
