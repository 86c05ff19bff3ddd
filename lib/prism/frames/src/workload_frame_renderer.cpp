#include "prism/frames/workload_frame_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

using keel::RenderTextureLayout;

namespace {

FramebufferPairDescription describePair(const RenderTargetKey& color, const RenderTargetKey& depth,
                                        uint32_t displayTargetNumber) {
    FramebufferPairDescription d{};
    const uint32_t words[9] = {color.address, color.width, color.siz,  color.type,         depth.address,
                               depth.width,   depth.siz,   depth.type, displayTargetNumber};
    std::memcpy(d.data(), words, sizeof(words));
    return d;
}

} // namespace

WorkloadFrameRenderer::WorkloadFrameRenderer(const WorkloadRendererSetup& setup)
    : setup_(setup), uploads_(setup.device), tileUploads_(setup.device), vertexPass_(setup.device) {
    for (auto& recorder : recorders_) {
        recorder = std::make_unique<FramebufferPassRecorder>(setup_.device, setup_.pipelines);
    }
    uploads_.doubleBuffered = true;
    tileUploads_.doubleBuffered = true;
}

WorkloadFrameRenderer::~WorkloadFrameRenderer() {
    uploads_.stop();
    tileUploads_.stop();
}

uint32_t WorkloadFrameRenderer::pairLimit(const Workload& w) {
    const int32_t last = w.debuggerRenderer.lastFramebufferPair;
    return last >= 0 ? std::min(uint32_t(last) + 1, w.fbPairCount) : w.fbPairCount;
}

uint32_t WorkloadFrameRenderer::drawLimit(const Workload& w) {
    const int32_t last = w.debuggerRenderer.lastDrawCall;
    return last >= 0 ? std::min(uint32_t(last) + 1, w.drawCallCount) : w.drawCallCount;
}

WorkloadBuffers& WorkloadFrameRenderer::buffersFor(const Workload& workload) {
    std::unique_ptr<WorkloadBuffers>& buffers = buffers_[&workload];
    if (buffers == nullptr) buffers = std::make_unique<WorkloadBuffers>();
    return *buffers;
}

void WorkloadFrameRenderer::releaseTargets() {
    dummyTarget_.reset();
    buffers_.clear();
}

bool WorkloadFrameRenderer::setupPairTargets(const Workload& w, uint32_t index, const DisplayFrameParams& params,
                                             PairTargets& t) {
    SharedRenderState& s = *setup_.shared;
    const FramebufferPair& pair = w.fbPairs[index];
    const WorkloadConfiguration& c = *params.configuration;
    t = {};
    t.scale = {c.resolutionScale[0], c.resolutionScale[1]};
    if (pair.drawColorRect.isEmpty()) {
        return false;
    }
    t.fbWidth = pair.colorWidth;
    t.fbHeight = uint32_t(std::max(pair.drawColorRect.bottom(1), 0));

    // Tall framebuffers (a picture drawn in two halves, or a texture page) are drawn at half scale.
    const uint32_t tall = w.viInfo[1] != 0 ? w.viInfo[1] * 3 / 2 : 360;
    int32_t multiplier = c.downsampleMultiplier;
    if (t.fbHeight >= tall && t.scale.y >= 2.0f) {
        t.scale = {std::max(t.scale.x / 2.0f, 1.0f), std::max(t.scale.y / 2.0f, 1.0f)};
        multiplier = std::max(multiplier / 2, 1);
    }
    const bool colorIsDepth = (pair.flags & FramebufferPair::ColorIsDepth) != 0;
    if (pair.readsDepth || pair.writesDepth || colorIsDepth) {
        t.depthFramebuffer = &s.framebufferManager.getOrCreate(colorIsDepth ? pair.colorAddress : pair.depthAddress, 2,
                                                               t.fbWidth, t.fbHeight);
        t.depthFramebuffer->usedAsDepth = true;
    }
    if (!colorIsDepth) {
        t.colorFramebuffer = &s.framebufferManager.getOrCreate(pair.colorAddress, pair.colorSiz, t.fbWidth, t.fbHeight);
    }
    RenderTargetKey colorKey{0, 0, 0, 0}, depthKey{0, 0, 0, 0};
    uint32_t displayTargetNumber = 0;
    if (t.colorFramebuffer != nullptr) {
        colorKey = {t.colorFramebuffer->addressStart, t.colorFramebuffer->width, t.colorFramebuffer->siz,
                    RenderTargetColor};
        t.colorTarget = &s.renderTargetManager.get(colorKey);
        if (t.colorTarget == params.extraTarget) displayTargetNumber = params.extraTargetNumber;
    }
    t.scale = evenScaleX(t.fbWidth, t.scale);
    const ScaledTargetSize scaled = scaledTargetSize(t.fbWidth, t.fbHeight, t.scale);
    t.scaledWidth = scaled.width;
    t.scaledHeight = scaled.height;
    t.misalignment = scaled.misalignment;
    t.targetWidth = scaled.width;
    t.targetHeight = scaled.height;
    if (t.depthFramebuffer != nullptr) {
        depthKey = {t.depthFramebuffer->addressStart, t.depthFramebuffer->width, t.depthFramebuffer->siz,
                    RenderTargetDepth};
        t.depthTarget = &s.renderTargetManager.get(depthKey);
        t.depthTarget->resolutionScale[0] = t.scale.x;
        t.depthTarget->resolutionScale[1] = t.scale.y;
        t.targetWidth = std::max(t.targetWidth, t.depthTarget->width);
        t.targetHeight = std::max(t.targetHeight, t.depthTarget->height);
    }
    if (t.colorTarget != nullptr) {
        t.targetWidth = std::max(t.targetWidth, t.colorTarget->width);
        t.targetHeight = std::max(t.targetHeight, t.colorTarget->height);
    }
    RenderTarget* main = t.colorTarget != nullptr ? t.colorTarget : t.depthTarget;
    if (main != nullptr) {
        main->resolutionScale[0] = t.scale.x;
        main->resolutionScale[1] = t.scale.y;
        main->downsampleMultiplier = uint32_t(multiplier);
        main->misalignmentX = int32_t(t.misalignment);
        main->downsampleOffset = t.misalignment != 0 ? int32_t(std::lround(t.scale.y)) - int32_t(t.misalignment) : 0;
    }
    t.description = describePair(colorKey, depthKey, displayTargetNumber);
    return true;
}

void WorkloadFrameRenderer::prepareFrame(RenderWorker& worker, const DisplayFrameParams& params) {
    Workload& w = *params.workload;
    SharedRenderState& s = *setup_.shared;
    WorkloadBuffers& buffers = buffersFor(w);
    std::lock_guard lock(s.framebufferMutex);
    FramebufferManager& framebuffers = s.framebufferManager;
    RenderTargetManager& targets = s.renderTargetManager;
    framebuffers.resetFrameCounters();
    overrideSet_ = params.extraTarget != nullptr && params.displayKey.has_value() && s.multisampling.sampleCount < 2;
    if (overrideSet_) {
        targets.setOverride(*params.displayKey, params.extraTarget);
    }

    // The frame's arrays (once a workload) and the transforms of this display frame.
    prepareWorldTransforms(w.drawData);
    buffers.ensureOutputBuffers(*setup_.device, w.drawData.vertexCount());
    std::vector<BufferUploadRequest> requests = drawDataUploadRequests(w, buffers);
    for (BufferUploadRequest& r : transformUploadRequests(w.drawData, buffers)) requests.push_back(std::move(r));
    uploads_.submit(&worker, requests);
    markUploaded(w);
    buffers.clearOutputCursorsA();
    vertexPass_.setup(w.drawData, buffers, params.weights.previous, params.weights.current);

    // Targets of every pair, grown to what the pair draws.
    const uint32_t pairs = pairLimit(w);
    pairTargets_.assign(pairs, PairTargets{});
    resizedTargets_.clear();
    std::vector<std::pair<RenderTarget*, RenderTarget*>> colorDepthPairs;
    for (uint32_t i = 0; i < pairs; i++) {
        PairTargets& t = pairTargets_[i];
        const FramebufferPair& pair = w.fbPairs[i];
        t.drawn = setupPairTargets(w, i, params, t);
        if (t.drawn) {
            if (t.colorTarget != nullptr && t.colorTarget->grow(&worker, t.targetWidth, t.targetHeight)) {
                resizedTargets_.insert(t.colorTarget);
                t.colorFramebuffer->loadedRows = 0;
            }
            if (t.depthFramebuffer == nullptr) {
                // A pair without depth still draws with a depth attachment.
                if (dummyTarget_ == nullptr) {
                    dummyTarget_ = std::make_unique<RenderTarget>(0, RenderTargetDepth, s.multisampling,
                                                                  s.highPrecisionColor);
                    dummyTarget_->setupDepth(&worker, t.targetWidth, t.targetHeight);
                }
                if (dummyTarget_->grow(&worker, t.targetWidth, t.targetHeight)) resizedTargets_.insert(dummyTarget_.get());
                if (t.colorTarget != nullptr) colorDepthPairs.push_back({t.colorTarget, dummyTarget_.get()});
            } else {
                if (t.colorTarget != nullptr) colorDepthPairs.push_back({t.colorTarget, t.depthTarget});
                if (t.depthTarget->grow(&worker, t.targetWidth, t.targetHeight)) {
                    resizedTargets_.insert(t.depthTarget);
                    t.depthFramebuffer->loadedRows = 0;
                }
            }
        }
        operations_.prepareOperations(&worker, pair.fbOperationsFirst, t.scale, framebuffers, targets, resizedTargets_);
        operations_.prepareOperations(&worker, pair.fbOperationsSecond, t.scale, framebuffers, targets,
                                      resizedTargets_);
    }
    // A depth target is never smaller than the colour target it is drawn with.
    for (const auto& [color, depth] : colorDepthPairs) {
        if (depth->grow(&worker, color->width, color->height)) resizedTargets_.insert(depth);
    }
    for (RenderTarget* target : resizedTargets_) {
        s.framebufferStorage.invalidateTarget(target);
    }
    for (uint32_t i = 0; i < pairs; i++) {
        framebuffers.discard(w.fbPairs[i].fbAddresses);
    }
    if (setup_.storagePool != nullptr) setup_.storagePool->clearUsedFlags();
    framebuffers.resetReinterpretSets();
    operations_.resetReinterpretSets();

    recorderIndex_ ^= 1;
    FramebufferPassRecorder& recorder = *recorders_[recorderIndex_];
    recorder.snapshotTextures(setup_.textureCache);
    recorder.resetFrame(params.ubershadersVisible, w.ditherNoiseStrength, s.multisampling);
    const uint32_t draws = drawLimit(w);
    uint32_t done = 0;
    for (uint32_t i = 0; i < pairs; i++) {
        const PairTargets& t = pairTargets_[i];
        const FramebufferPair& pair = w.fbPairs[i];
        if (t.drawn) {
            RenderTarget* depth = t.depthFramebuffer != nullptr ? t.depthTarget : dummyTarget_.get();
            FramebufferRecordParams p;
            p.worker = &worker;
            p.storage = &s.framebufferStorage.get(setup_.device, t.description, t.colorTarget, depth);
            p.workload = &w;
            p.buffers = &buffers;
            p.pairIndex = i;
            p.fbWidth = t.fbWidth;
            p.fbHeight = t.fbHeight;
            p.outputWidth = t.scaledWidth;
            p.outputHeight = t.scaledHeight;
            p.shaderCache = setup_.shaderCache;
            p.ubershader = setup_.ubershader;
            p.resolutionScale[0] = t.scale.x;
            p.resolutionScale[1] = t.scale.y;
            p.gameAspect = params.configuration->gameAspect;
            p.targetAspect = params.configuration->targetAspect;
            p.extAspectPercentage = params.configuration->extAspectPercentage;
            p.horizontalMisalignment = float(t.misalignment);
            p.ubershadersOnly = params.ubershadersOnly;
            p.postBlendNoise = params.configuration->enhancementFlagA;
            p.postBlendNoiseNegative = params.configuration->enhancementFlagB;
            p.drawLimit = std::min(pair.drawCallCount, draws > done ? draws - done : 0);
            recorder.recordFramebufferPair(p);
        }
        done += pair.drawCallCount;
    }
    DrawData& d = w.drawData;
    if (!d.gpuTiles.empty()) {
        recorder.resolveTextureSlots(d.callTiles.data(), uint32_t(std::min(d.callTiles.size(), d.gpuTiles.size())),
                                     d.gpuTiles.data(), operations_, setup_.textureCache, w.interpreterFrame);
        BufferUploadRequest tiles;
        tiles.source = d.gpuTiles.data();
        tiles.end = d.gpuTiles.size();
        tiles.stride = sizeof(GPUTile);
        tiles.gpuBufferFlags = keel::RenderBufferFlag::STORAGE;
        tiles.pair = &buffers.drawBuffers[WorkloadBuffers::GpuTiles];
        tileUploads_.submit(&worker, {tiles});
    }
    recorder.uploadFrameBuffers(worker, buffers);
}

void WorkloadFrameRenderer::synchronizeTargets(RenderWorker& worker, const Workload& w, uint32_t index,
                                               PairTargets& t) {
    SharedRenderState& s = *setup_.shared;
    const FramebufferPair& pair = w.fbPairs[index];
    const FixedPipelineSet& pipelines = *setup_.pipelines;
    // What another kind of draw left in the framebuffer comes over from that draw's target.
    auto convert = [&](Framebuffer& fb, RenderTarget& into) {
        RenderTarget& other = s.renderTargetManager.get({fb.addressStart, fb.width, fb.siz, fb.lastDrawType});
        if (other.isEmpty()) return;
        const FixedPointRect& r = fb.modifiedRect;
        into.convertFromTarget(&worker, other, uint32_t(std::max(r.left(0), 0)), uint32_t(std::max(r.top(0), 0)),
                               uint32_t(std::max(r.width(0, 1), 0)), uint32_t(std::max(r.height(0, 1), 0)), pipelines);
        fb.clearModified();
    };
    if (Framebuffer* fb = t.colorFramebuffer) {
        if (pair.colorInvalidated) {
            fb->clearModified();
            t.colorTarget->clearTarget(&worker);
            fb->loadedRows = 0;
        } else if (fb->hasOtherWriter(RenderTargetColor)) {
            convert(*fb, *t.colorTarget);
        }
        if (fb->loadedRows < fb->height) {
            loadRows(worker, w, index, *fb, *t.colorTarget, pair.colorFmt);
        }
        // Rows without decoded game pixels count as loaded: the target keeps what it had there.
        fb->loadedRows = fb->height;
    }
    if (Framebuffer* fb = t.depthFramebuffer) {
        t.depthWasColor = fb->lastDrawType == RenderTargetColor;
        const bool invalidated = t.colorFramebuffer != nullptr ? pair.depthInvalidated : pair.colorInvalidated;
        if (invalidated) {
            fb->clearModified();
            t.depthTarget->clearDepthTarget(&worker);
            fb->loadedRows = 0;
        } else if (fb->hasOtherWriter(RenderTargetDepth)) {
            convert(*fb, *t.depthTarget);
        }
        t.depthRowsLoaded = false;
        if (fb->loadedRows < fb->height) {
            t.depthRowsLoaded = loadRows(worker, w, index, *fb, *t.depthTarget, 5);
        }
        fb->loadedRows = fb->height;
    }
}

bool WorkloadFrameRenderer::loadRows(RenderWorker& worker, const Workload& w, uint32_t index, Framebuffer& fb,
                                     RenderTarget& target, uint32_t format) {
    if (setup_.storagePool == nullptr) {
        return false;
    }
    const uint32_t first = fb.loadedRows, count = fb.height - fb.loadedRows;
    FramebufferStorageEntry* storage =
        operations_.framebufferGpu(fb.addressStart)
            .uploadFromRegion(&worker, fb, w.rdramSnapshots, index, *setup_.storagePool, format, true, first, count,
                              *setup_.pipelines);
    if (storage == nullptr) {
        return false;
    }
    target.copyFromChanges(&worker, *storage, fb.width, count, first, *setup_.pipelines);
    return true;
}

void WorkloadFrameRenderer::markDrawn(const FramebufferPair& pair, const PairTargets& t) {
    const uint64_t stamp = setup_.shared->framebufferManager.nextWriteStamp();
    auto depthDrawn = [&](const FixedPointRect& rect) {
        if (rect.isNull()) return;
        t.depthFramebuffer->modifiedRect.merge(rect.scaled(t.scale.x, t.scale.y));
        t.depthFramebuffer->lastDrawType = RenderTargetDepth;
        t.depthFramebuffer->format = 5;
        t.depthFramebuffer->writeStamp = stamp;
    };
    if (Framebuffer* fb = t.colorFramebuffer) {
        fb->modifiedRect.merge(pair.drawColorRect.scaled(t.scale.x, t.scale.y));
        fb->lastDrawType = RenderTargetColor;
        fb->format = pair.colorFmt;
        fb->writeStamp = stamp;
        if (t.depthFramebuffer != nullptr && (t.depthRowsLoaded || t.depthWasColor || pair.writesDepth)) {
            depthDrawn(pair.drawDepthRect);
        }
    } else if (t.depthFramebuffer != nullptr) {
        depthDrawn(pair.drawColorRect);
    }
}

FrameTimingGroups WorkloadFrameRenderer::recordFrame(RenderWorker& worker, const DisplayFrameParams& params,
                                                     keel::RenderQueryPool*) {
    Workload& w = *params.workload;
    SharedRenderState& s = *setup_.shared;
    WorkloadBuffers& buffers = buffersFor(w);
    FramebufferPassRecorder& recorder = *recorders_[recorderIndex_];
    keel::RenderCommandList& list = *worker.commandList;
    std::lock_guard lock(s.framebufferMutex);
    std::vector<BufferUploadWorker*> uploadWorkers{&uploads_};
    if (!w.drawData.gpuTiles.empty()) uploadWorkers.push_back(&tileUploads_);
    recorder.recordPreparation(worker, uploadWorkers, &vertexPass_, &buffers);

    auto execute = [&](const std::vector<FramebufferOperation>& operations, uint32_t index) {
        if (operations.empty() || setup_.storagePool == nullptr) return;
        operations_.executeOperations(&worker, *setup_.storagePool, w.rdramSnapshots, *setup_.pipelines, {},
                                      operations, s.framebufferManager, s.renderTargetManager, index,
                                      w.interpreterFrame);
    };
    uint32_t recorded = 0;
    for (uint32_t i = 0; i < pairTargets_.size(); i++) {
        PairTargets& t = pairTargets_[i];
        const FramebufferPair& pair = w.fbPairs[i];
        execute(pair.fbOperationsFirst, i);
        if (t.drawn) {
            synchronizeTargets(worker, w, i, t);
            recorder.playPair(worker, recorded++);
            // Later pairs and the present read what this one drew.
            keel::RenderTextureBarrier barriers[2];
            uint32_t count = 0;
            if (t.colorTarget != nullptr) barriers[count++] = {t.colorTarget->texture.get(), RenderTextureLayout::SHADER_READ};
            if (t.depthFramebuffer != nullptr) {
                barriers[count++] = {t.depthTarget->texture.get(), RenderTextureLayout::SHADER_READ};
            }
            list.barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, count);
            if (int32_t(i) == params.displayPairIndex && s.multisampling.sampleCount >= 2 &&
                params.extraTarget != nullptr && t.colorTarget != nullptr) {
                params.extraTarget->grow(&worker, t.colorTarget->width, t.colorTarget->height);
                params.extraTarget->copyFromTarget(&worker, *t.colorTarget, *setup_.pipelines);
            }
            markDrawn(pair, t);
        }
        execute(pair.fbOperationsSecond, i);
    }
    recorder.waitForUploads();
    recorder.advanceFrameCount();
    if (overrideSet_) {
        s.renderTargetManager.removeOverride(*params.displayKey);
        overrideSet_ = false;
    }
    return {};
}

} // namespace Prism
