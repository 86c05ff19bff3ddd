#include "prism/frames/ram_pair_renderer.hpp"

#include <algorithm>

#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

namespace {

constexpr uint32_t kDepthFormat = 5;
constexpr uint32_t kNoDither = 3; // game memory gets exactly what was drawn

} // namespace

RamPairRenderer::RamPairRenderer(const RamPairRendererSetup& setup)
    : setup_(setup), pairs_(*setup.framebuffers, targets_, storages_), recorder_(setup.device, setup.pipelines),
      vertexPass_(setup.device), uploads_(setup.device), tileUploads_(setup.device) {}

RamPairRenderer::~RamPairRenderer() {
    uploads_.stop();
    tileUploads_.stop();
}

void RamPairRenderer::configure(uint32_t sampleCount) {
    storages_.clear();
    targets_.destroyAll();
    pairs_.releaseDummy();
    recorder_.releaseDummyTargets();
    multisampling_ = sampleLocationsFor(sampleCount, setup_.samplePositionsSupported);
    targets_.setMultisampling(multisampling_);
    targets_.setUsesHDR(setup_.pipelines->usesHDR);
    pairs_.setFormat(multisampling_, setup_.pipelines->usesHDR);
}

void RamPairRenderer::prepareFrame(Workload& w, bool postBlendNoise, bool postBlendNoiseNegative) {
    RenderWorker& worker = *setup_.worker;
    postBlendNoise_ = postBlendNoise;
    postBlendNoiseNegative_ = postBlendNoiseNegative;
    recorder_.advanceFrameCount();

    // The frame's arrays, whole: the workload thread uploads them again into its own buffers.
    prepareWorldTransforms(w.drawData);
    buffers_.ensureOutputBuffers(*setup_.device, w.drawData.vertexCount());
    const auto ranges = w.drawRanges;
    for (Workload::DrawRange& range : w.drawRanges) range.uploadedCount = 0;
    std::vector<BufferUploadRequest> requests = drawDataUploadRequests(w, buffers_);
    w.drawRanges = ranges;
    for (BufferUploadRequest& r : transformUploadRequests(w.drawData, buffers_)) requests.push_back(std::move(r));
    uploads_.submit(&worker, requests);
    uploadsPending_ = true;
    buffers_.clearOutputCursorsA();
    vertexPass_.setup(w.drawData, buffers_, 0.0f, 1.0f);

    // Every pair's targets at the game's own scale, grown before the first batch.
    PairScaling scaling;
    scaling.viHeight = w.viInfo[1];
    pairs_.prepare(worker, w, w.fbPairCount, scaling, operations_, pairTargets_);
}

void RamPairRenderer::queueWriteBack(Framebuffer* framebuffer, RenderTarget* target, uint32_t format) {
    // The framebuffer's stored rows, as far as the target reaches; one write-back a batch.
    const WriteBack entry{framebuffer, target, format, std::min(framebuffer->height, target->height)};
    for (WriteBack& w : writeBacks_) {
        if (w.framebuffer == framebuffer) {
            w = entry;
            return;
        }
    }
    writeBacks_.push_back(entry);
}

void RamPairRenderer::renderPairs(Workload& w, uint32_t first, uint32_t end, uint8_t* rdram, uint32_t rdramSize) {
    end = std::min<uint32_t>(end, uint32_t(pairTargets_.size()));
    if (first >= end) {
        return;
    }
    RenderWorker& worker = *setup_.worker;
    FramebufferManager& framebuffers = *setup_.framebuffers;
    const FixedPipelineSet& pipelines = *setup_.pipelines;
    storagePool_.clearUsedFlags();
    framebuffers.resetReinterpretSets();
    operations_.resetReinterpretSets();

    recorder_.snapshotTextures(setup_.textureCache);
    recorder_.resetFrame(false, w.ditherNoiseStrength, multisampling_);
    for (uint32_t i = first; i < end; i++) {
        const PairTargets& t = pairTargets_[i];
        if (!t.drawn) continue;
        FramebufferRecordParams p = pairs_.recordParams(worker, w, buffers_, i, t);
        p.shaderCache = setup_.shaderCache;
        p.ubershader = setup_.ubershader;
        p.postBlendNoise = postBlendNoise_;
        p.postBlendNoiseNegative = postBlendNoiseNegative_;
        recorder_.recordFramebufferPair(p);
    }
    // The textures of the tiles replayed so far.
    std::vector<BufferUploadWorker*> uploadWorkers;
    if (uploadsPending_) uploadWorkers.push_back(&uploads_);
    DrawData& d = w.drawData;
    if (!d.gpuTiles.empty()) {
        recorder_.resolveTextureSlots(d.callTiles.data(), uint32_t(std::min(d.callTiles.size(), d.gpuTiles.size())),
                                      d.gpuTiles.data(), operations_, setup_.textureCache, w.interpreterFrame);
        tileUploads_.submit(&worker, {gpuTileUploadRequest(d, buffers_)});
        uploadWorkers.push_back(&tileUploads_);
    }
    recorder_.uploadFrameBuffers(worker, buffers_);

    keel::RenderCommandList& list = *worker.commandList;
    list.begin();
    // The frame's arrays and its vertex pass once, before the first batch's pairs.
    recorder_.recordPreparation(worker, uploadWorkers, uploadsPending_ ? &vertexPass_ : nullptr, &buffers_);
    uploadsPending_ = false;

    // Rows a target lacks come from game memory as it stands.
    const FramePairTargets::RowLoader loadRows = [&](RenderWorker& wk, Framebuffer& fb, RenderTarget& target, uint32_t,
                                                     uint32_t format, uint32_t, uint32_t firstRow, uint32_t rowCount) {
        FramebufferStorageEntry& entry = operations_.framebufferGpu(fb.addressStart)
                                             .uploadToStorage(&wk, fb, storagePool_, format, true, rdram, rdramSize,
                                                              firstRow, rowCount, pipelines);
        target.copyFromChanges(&wk, entry, fb.width, rowCount, firstRow, pipelines);
        return true;
    };
    auto execute = [&](const std::vector<FramebufferOperation>& operations, uint32_t index) {
        if (operations.empty()) return;
        operations_.executeOperations(&worker, storagePool_, w.rdramSnapshots, pipelines, {}, operations,
                                      framebuffers, targets_, index, w.interpreterFrame);
    };
    writeBacks_.clear();
    uint32_t recorded = 0;
    for (uint32_t i = first; i < end; i++) {
        PairTargets& t = pairTargets_[i];
        const FramebufferPair& pair = w.fbPairs[i];
        execute(pair.fbOperationsFirst, i);
        if (t.drawn) {
            pairs_.synchronize(worker, pair, i, t, pipelines, loadRows);
            recorder_.playPair(worker, recorded++);
            FramePairTargets::barriersAfter(list, t);
            pairs_.markDrawn(pair, t);
            if (t.colorFramebuffer != nullptr) queueWriteBack(t.colorFramebuffer, t.colorTarget, pair.colorFmt);
            const bool colorIsDepth = (pair.flags & FramebufferPair::ColorIsDepth) != 0;
            if (t.depthFramebuffer != nullptr && (pair.writesDepth || colorIsDepth)) {
                queueWriteBack(t.depthFramebuffer, t.depthTarget, kDepthFormat);
            }
        }
        execute(pair.fbOperationsSecond, i);
    }
    for (const WriteBack& b : writeBacks_) {
        operations_.framebufferGpu(b.framebuffer->addressStart)
            .changes.encodeRows(&worker, *b.target, b.framebuffer->width, 0, b.rows, b.framebuffer->siz, b.format,
                                kNoDither, 0, pipelines);
    }
    recorder_.waitForUploads();
    list.end();
    worker.execute();
    worker.wait();
    batches_++;

    for (const WriteBack& b : writeBacks_) {
        operations_.framebufferGpu(b.framebuffer->addressStart)
            .copyRowsToMemory(*b.framebuffer, rdram, rdramSize, 0, b.rows);
    }
}

} // namespace Prism
