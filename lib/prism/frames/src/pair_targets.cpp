#include "prism/frames/pair_targets.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/render/fixed_point.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

using keel::RenderTextureLayout;

namespace {

constexpr uint32_t kDepthFormat = 5;

FramebufferPairDescription describePair(const RenderTargetKey& color, const RenderTargetKey& depth,
                                        uint32_t displayTargetNumber) {
    FramebufferPairDescription d{};
    const uint32_t words[9] = {color.address, color.width, color.siz,  color.type,         depth.address,
                               depth.width,   depth.siz,   depth.type, displayTargetNumber};
    std::memcpy(d.data(), words, sizeof(words));
    return d;
}

} // namespace

bool FramePairTargets::setup(const Workload& w, uint32_t index, const PairScaling& scaling, PairTargets& t) {
    const FramebufferPair& pair = w.fbPairs[index];
    t = {};
    t.scale = scaling.scale;
    if (pair.drawColorRect.isEmpty()) {
        return false;
    }
    t.drawn = true;
    t.fbWidth = pair.colorWidth;
    t.fbHeight = uint32_t(std::max(pair.drawColorRect.bottom(1), 0));

    // Tall framebuffers (a picture drawn in two halves, or a texture page) are drawn at half scale.
    const uint32_t tall = scaling.viHeight != 0 ? scaling.viHeight * 3 / 2 : 360;
    int32_t multiplier = scaling.downsampleMultiplier;
    if (t.fbHeight >= tall && t.scale.y >= 2.0f) {
        t.scale = {std::max(t.scale.x / 2.0f, 1.0f), std::max(t.scale.y / 2.0f, 1.0f)};
        multiplier = std::max(multiplier / 2, 1);
    }
    const bool colorIsDepth = (pair.flags & FramebufferPair::ColorIsDepth) != 0;
    if (pair.readsDepth || pair.writesDepth || colorIsDepth) {
        t.depthFramebuffer = &framebuffers_.getOrCreate(colorIsDepth ? pair.colorAddress : pair.depthAddress, 2,
                                                        t.fbWidth, t.fbHeight);
        t.depthFramebuffer->usedAsDepth = true;
    }
    if (!colorIsDepth) {
        t.colorFramebuffer = &framebuffers_.getOrCreate(pair.colorAddress, pair.colorSiz, t.fbWidth, t.fbHeight);
    }
    RenderTargetKey colorKey{0, 0, 0, 0}, depthKey{0, 0, 0, 0};
    uint32_t displayTargetNumber = 0;
    if (t.colorFramebuffer != nullptr) {
        colorKey = {t.colorFramebuffer->addressStart, t.colorFramebuffer->width, t.colorFramebuffer->siz,
                    RenderTargetColor};
        t.colorTarget = &targets_.get(colorKey);
        if (t.colorTarget == scaling.extraTarget) displayTargetNumber = scaling.extraTargetNumber;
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
        t.depthTarget = &targets_.get(depthKey);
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

void FramePairTargets::prepare(RenderWorker& worker, const Workload& w, uint32_t count, const PairScaling& scaling,
                               FramebufferOperations& operations, std::vector<PairTargets>& pairs) {
    pairs.assign(count, PairTargets{});
    for (uint32_t i = 0; i < count; i++) {
        PairTargets& t = pairs[i];
        const FramebufferPair& pair = w.fbPairs[i];
        if (setup(w, i, scaling, t)) {
            for (Framebuffer* fb : {t.colorFramebuffer, t.depthFramebuffer}) {
                if (fb != nullptr) operations.framebufferGpu(fb->addressStart).changes.reset();
            }
            grow(worker, t);
        }
        operations.prepareOperations(&worker, pair.fbOperationsFirst, t.scale, framebuffers_, targets_, resized_);
        operations.prepareOperations(&worker, pair.fbOperationsSecond, t.scale, framebuffers_, targets_, resized_);
    }
    finishGrowing(worker);
}

void FramePairTargets::grow(RenderWorker& worker, PairTargets& t) {
    if (!t.drawn) return;
    if (t.colorTarget != nullptr && t.colorTarget->grow(&worker, t.targetWidth, t.targetHeight)) {
        resized_.insert(t.colorTarget);
        t.colorFramebuffer->loadedRows = 0;
    }
    if (t.depthFramebuffer == nullptr) {
        // A pair without depth still draws with a depth attachment.
        if (dummy_ == nullptr) {
            dummy_ = std::make_unique<RenderTarget>(0, RenderTargetDepth, multisampling_, highPrecisionColor_);
            dummy_->setupDepth(&worker, t.targetWidth, t.targetHeight);
        }
        if (dummy_->grow(&worker, t.targetWidth, t.targetHeight)) resized_.insert(dummy_.get());
        if (t.colorTarget != nullptr) colorDepthPairs_.push_back({t.colorTarget, dummy_.get()});
    } else {
        if (t.colorTarget != nullptr) colorDepthPairs_.push_back({t.colorTarget, t.depthTarget});
        if (t.depthTarget->grow(&worker, t.targetWidth, t.targetHeight)) {
            resized_.insert(t.depthTarget);
            t.depthFramebuffer->loadedRows = 0;
        }
    }
}

void FramePairTargets::finishGrowing(RenderWorker& worker) {
    // A depth target is never smaller than the colour target it is drawn with.
    for (const auto& [color, depth] : colorDepthPairs_) {
        if (depth->grow(&worker, color->width, color->height)) resized_.insert(depth);
    }
    for (RenderTarget* target : resized_) {
        storages_.invalidateTarget(target);
    }
    resized_.clear();
    colorDepthPairs_.clear();
}

RenderFramebufferStorage& FramePairTargets::storage(keel::RenderDevice* device, const PairTargets& t) {
    RenderTarget* depth = t.depthFramebuffer != nullptr ? t.depthTarget : dummy_.get();
    return storages_.get(device, t.description, t.colorTarget, depth);
}

FramebufferRecordParams FramePairTargets::recordParams(RenderWorker& worker, const Workload& workload,
                                                       WorkloadBuffers& buffers, uint32_t index, const PairTargets& t) {
    FramebufferRecordParams p;
    p.worker = &worker;
    p.storage = &storage(worker.device, t);
    p.workload = &workload;
    p.buffers = &buffers;
    p.pairIndex = index;
    p.fbWidth = t.fbWidth;
    p.fbHeight = t.fbHeight;
    p.outputWidth = t.scaledWidth;
    p.outputHeight = t.scaledHeight;
    p.resolutionScale[0] = t.scale.x;
    p.resolutionScale[1] = t.scale.y;
    p.horizontalMisalignment = float(t.misalignment);
    return p;
}

void FramePairTargets::synchronize(RenderWorker& worker, const FramebufferPair& pair, uint32_t index,
                                   PairTargets& t, const FixedPipelineSet& pipelines, const RowLoader& loadRows) {
    // What another kind of draw left in the framebuffer comes over from that draw's target.
    auto convert = [&](Framebuffer& fb, RenderTarget& into) {
        RenderTarget& other = targets_.get({fb.addressStart, fb.width, fb.siz, fb.lastDrawType});
        if (other.isEmpty()) return;
        const FixedPointRect& r = fb.modifiedRect;
        into.convertFromTarget(&worker, other, uint32_t(std::max(r.left(0), 0)), uint32_t(std::max(r.top(0), 0)),
                               uint32_t(std::max(r.width(0, 1), 0)), uint32_t(std::max(r.height(0, 1), 0)), pipelines);
        fb.clearModified();
    };
    // Rows without game pixels to draw count as loaded: the target keeps what it had there.
    auto load = [&](Framebuffer& fb, RenderTarget& target, uint32_t type, uint32_t format) {
        if (fb.loadedRows >= fb.height) return false;
        const bool found =
            loadRows && loadRows(worker, fb, target, type, format, index, fb.loadedRows, fb.height - fb.loadedRows);
        fb.loadedRows = fb.height;
        return found;
    };
    if (Framebuffer* fb = t.colorFramebuffer) {
        if (pair.colorInvalidated) {
            fb->clearModified();
            t.colorTarget->clearTarget(&worker);
            fb->loadedRows = 0;
        } else if (fb->hasOtherWriter(RenderTargetColor)) {
            convert(*fb, *t.colorTarget);
        }
        load(*fb, *t.colorTarget, RenderTargetColor, pair.colorFmt);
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
        t.depthRowsLoaded = load(*fb, *t.depthTarget, RenderTargetDepth, kDepthFormat);
    }
}

void FramePairTargets::barriersAfter(keel::RenderCommandList& list, const PairTargets& t) {
    keel::RenderTextureBarrier barriers[2];
    uint32_t count = 0;
    if (t.colorTarget != nullptr) barriers[count++] = {t.colorTarget->texture.get(), RenderTextureLayout::SHADER_READ};
    if (t.depthFramebuffer != nullptr) {
        barriers[count++] = {t.depthTarget->texture.get(), RenderTextureLayout::SHADER_READ};
    }
    list.barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, count);
}

void FramePairTargets::markDrawn(const FramebufferPair& pair, const PairTargets& t) {
    const uint64_t stamp = framebuffers_.nextWriteStamp();
    auto depthDrawn = [&](const FixedPointRect& rect) {
        if (rect.isNull()) return;
        t.depthFramebuffer->modifiedRect.merge(rect.scaled(t.scale.x, t.scale.y));
        t.depthFramebuffer->lastDrawType = RenderTargetDepth;
        t.depthFramebuffer->format = kDepthFormat;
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

} // namespace Prism
