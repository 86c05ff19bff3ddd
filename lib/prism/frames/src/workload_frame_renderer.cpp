#include "prism/frames/workload_frame_renderer.hpp"

#include <algorithm>

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

WorkloadFrameRenderer::WorkloadFrameRenderer(const WorkloadRendererSetup& setup)
    : setup_(setup), uploads_(setup.device), tileUploads_(setup.device), vertexPass_(setup.device),
      pairs_(setup.shared->framebufferManager, setup.shared->renderTargetManager, setup.shared->framebufferStorage) {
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
    pairs_.releaseDummy();
    buffers_.clear();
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
    pairs_.setFormat(s.multisampling, s.highPrecisionColor);
    PairScaling scaling;
    scaling.scale = {params.configuration->resolutionScale[0], params.configuration->resolutionScale[1]};
    scaling.downsampleMultiplier = params.configuration->downsampleMultiplier;
    scaling.viHeight = w.viInfo[1];
    scaling.extraTarget = params.extraTarget;
    scaling.extraTargetNumber = params.extraTargetNumber;
    pairs_.prepare(worker, w, pairs, scaling, operations_, pairTargets_);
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
            FramebufferRecordParams p = pairs_.recordParams(worker, w, buffers, i, t);
            p.shaderCache = setup_.shaderCache;
            p.ubershader = setup_.ubershader;
            p.gameAspect = params.configuration->gameAspect;
            p.targetAspect = params.configuration->targetAspect;
            p.extAspectPercentage = params.configuration->extAspectPercentage;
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
        tileUploads_.submit(&worker, {gpuTileUploadRequest(d, buffers)});
    }
    recorder.uploadFrameBuffers(worker, buffers);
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
    const FramePairTargets::RowLoader loadPairRows = [&](RenderWorker& wk, Framebuffer& fb, RenderTarget& target,
                                                         uint32_t, uint32_t format, uint32_t index, uint32_t,
                                                         uint32_t) { return loadRows(wk, w, index, fb, target, format); };
    uint32_t recorded = 0;
    for (uint32_t i = 0; i < pairTargets_.size(); i++) {
        PairTargets& t = pairTargets_[i];
        const FramebufferPair& pair = w.fbPairs[i];
        execute(pair.fbOperationsFirst, i);
        if (t.drawn) {
            pairs_.synchronize(worker, pair, i, t, *setup_.pipelines, loadPairRows);
            recorder.playPair(worker, recorded++);
            // Later pairs and the present read what this one drew.
            FramePairTargets::barriersAfter(list, t);
            if (int32_t(i) == params.displayPairIndex && s.multisampling.sampleCount >= 2 &&
                params.extraTarget != nullptr && t.colorTarget != nullptr) {
                params.extraTarget->grow(&worker, t.colorTarget->width, t.colorTarget->height);
                params.extraTarget->copyFromTarget(&worker, *t.colorTarget, *setup_.pipelines);
            }
            pairs_.markDrawn(pair, t);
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
