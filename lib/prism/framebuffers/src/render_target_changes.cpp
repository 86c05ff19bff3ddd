#include "prism/framebuffers/render_target_changes.hpp"

#include <algorithm>
#include <cstring>

#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/target_interfaces.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr uint32_t kDepthFormat = 5;

// The nine push values of the decode and encode passes.
struct PassConstants {
    uint32_t x, y, width, rowCount, format, siz, slot, extra, highPrecision;
};
static_assert(sizeof(PassConstants) == 36);
// The encode passes add the target's scale, so scaled targets are read at their game pixels.
struct EncodeConstants {
    PassConstants common;
    float scaleX, scaleY;
};
static_assert(sizeof(EncodeConstants) == 44);

std::unique_ptr<RenderBufferFormattedView>& viewFor(RenderTargetChanges::UploadSlot& slot, uint32_t siz) {
    if (slot.view != nullptr && slot.viewSiz == siz) {
        return slot.view;
    }
    if (slot.secondView == nullptr || slot.secondViewSiz != siz) {
        slot.secondView = slot.gpuBuffer->createBufferFormattedView(pixelViewFormat(siz));
        slot.secondViewSiz = uint8_t(siz);
    }
    return slot.secondView;
}

} // namespace

RenderFormat pixelViewFormat(uint32_t siz) {
    switch (siz) {
    case 0:
    case 1: return RenderFormat::R8_UINT;
    case 2: return RenderFormat::R16_UINT;
    case 3: return RenderFormat::R32_UINT;
    default: return RenderFormat::UNDEFINED;
    }
}

void RenderTargetChanges::resizeSlot(RenderDevice* device, UploadSlot& slot, uint32_t bytes) {
    if (slot.size >= bytes) {
        return;
    }
    slot.uploadSet.reset();
    slot.view.reset();
    slot.secondView.reset();
    slot.thirdView.reset();
    slot.viewSiz = slot.secondViewSiz = slot.thirdViewSiz = 0xFF;
    slot.hostBuffer.reset();
    slot.gpuBuffer = device->createBuffer(
        {bytes, RenderHeapType::DEFAULT, RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE |
                                             RenderBufferFlag::UNORDERED_ACCESS, false});
    slot.size = bytes;
}

uint32_t RenderTargetChanges::uploadRows(RenderWorker* worker, FramebufferStorageEntry& storage, uint32_t width,
                                         uint32_t rowCount, uint32_t siz, uint32_t format, const uint8_t* bytes,
                                         bool skipCompare, const FixedPipelineSet& pipelines) {
    RenderDevice* device = worker->device;
    RenderCommandList& list = *worker->commandList;
    if (counterBuffer_ == nullptr) {
        counterBuffer_ = device->createBuffer(
            {4, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS, false});
        counterReadback_ = device->createBuffer({4, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
        counterSet_ = std::make_unique<DescriptorSetBuilder>();
        layouts::changeCounter(*counterSet_);
        counterSet_->create(device);
        const RenderBufferStructuredView counterView{4, 0};
        counterSet_->descriptorSet->setBuffer(0, counterBuffer_.get(), 4, &counterView);
    }
    const uint32_t k = uploadCount_;
    const bool compare = !skipCompare && k > 0;
    if (uploads_.size() <= k) {
        uploads_.resize(k + 1);
    }
    uploadCount_ = k + 1;
    UploadSlot& slot = uploads_[k];
    const uint32_t total = rowCount * rowBytes(width, siz);
    resizeSlot(device, slot, total);
    if (slot.hostBuffer == nullptr) {
        slot.hostBuffer = device->createBuffer({slot.size, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false});
    }
    if (slot.view == nullptr || slot.viewSiz != siz) {
        slot.view = slot.gpuBuffer->createBufferFormattedView(pixelViewFormat(siz));
        slot.viewSiz = uint8_t(siz);
    }
    if (slot.uploadSet == nullptr) {
        slot.uploadSet = std::make_unique<FramebufferChangesDescriptorSet>(device);
    }
    auto& set = static_cast<FramebufferChangesDescriptorSet&>(*slot.uploadSet);
    const RenderBufferStructuredView counterView{4, 0};
    set.descriptorSet->setBuffer(set.gNewInput, slot.gpuBuffer.get(), slot.size, nullptr, slot.view.get());
    set.descriptorSet->setBuffer(set.gOutputCount, counterBuffer_.get(), 4, &counterView);
    if (compare) {
        UploadSlot& previous = uploads_[k - 1];
        set.descriptorSet->setBuffer(set.gCurInput, previous.gpuBuffer.get(), previous.size, nullptr,
                                     viewFor(previous, siz).get());
    } else {
        // The layout binds it either way; the plain decode never reads it.
        set.descriptorSet->setBuffer(set.gCurInput, slot.gpuBuffer.get(), slot.size, nullptr, slot.view.get());
    }

    if (total > 0) {
        std::memcpy(slot.hostBuffer->map(), bytes, total);
        slot.hostBuffer->unmap();
    }
    RenderBufferBarrier counterBarrier{counterBuffer_.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE};
    if (compare) {
        list.barriers(RenderBarrierStage::COMPUTE, &counterBarrier, 1, nullptr, 0);
        list.setPipeline(pipelines.fbChangesClearCount.pipeline.get());
        list.setComputePipelineLayout(pipelines.fbChangesClearCount.layout.get());
        list.setComputeDescriptorSet(counterSet_->descriptorSet.get(), 0);
        list.dispatch(1, 1, 1);
        list.barriers(RenderBarrierStage::COMPUTE, &counterBarrier, 1, nullptr, 0);
    }
    RenderBufferBarrier slotBarrier{slot.gpuBuffer.get(), RenderBufferAccess::WRITE};
    list.barriers(RenderBarrierStage::COPY, &slotBarrier, 1, nullptr, 0);
    if (total > 0) {
        list.copyBufferRegion(slot.gpuBuffer->at(0), slot.hostBuffer->at(0), total);
    }
    slotBarrier.accessBits = RenderBufferAccess::READ;
    list.barriers(RenderBarrierStage::COMPUTE, &slotBarrier, 1, nullptr, 0);
    const RenderTextureBarrier general[] = {{storage.colorTexture.get(), RenderTextureLayout::GENERAL},
                                            {storage.auxTexture.get(), RenderTextureLayout::GENERAL}};
    list.barriers(RenderBarrierStage::COMPUTE, &counterBarrier, 1, general, 2);
    const FixedPipeline& decode = compare ? pipelines.fbChangesCompare : pipelines.fbChangesAll;
    list.setPipeline(decode.pipeline.get());
    list.setComputePipelineLayout(decode.layout.get());
    list.setComputeDescriptorSet(set.descriptorSet.get(), 0);
    list.setComputeDescriptorSet(storage.storageSet->descriptorSet.get(), 1);
    const PassConstants constants{0, 0, width, rowCount, format, siz, 0, 0, pipelines.usesHDR ? 1u : 0u};
    list.setComputePushConstants(0, &constants);
    lastGroupsX = (width + 7) / 8;
    lastGroupsY = (rowCount + 7) / 8;
    list.dispatch(lastGroupsX, lastGroupsY, 1);
    const RenderTextureBarrier readable[] = {{storage.colorTexture.get(), RenderTextureLayout::SHADER_READ},
                                             {storage.auxTexture.get(), RenderTextureLayout::SHADER_READ}};
    list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, readable, 2);
    if (!compare) {
        return width * rowCount;
    }
    // Only the 4 bytes of the counter come back; the caller's recording goes on afterwards.
    counterBarrier.accessBits = RenderBufferAccess::READ;
    list.barriers(RenderBarrierStage::COPY, &counterBarrier, 1, nullptr, 0);
    list.copyBufferRegion(counterReadback_->at(0), counterBuffer_->at(0), 4);
    list.end();
    worker->execute();
    worker->wait();
    list.begin();
    uint32_t count = 0;
    std::memcpy(&count, counterReadback_->map(), 4);
    counterReadback_->unmap();
    return count;
}

void RenderTargetChanges::encodeRows(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t firstRow,
                                     uint32_t endRow, uint32_t siz, uint32_t format, uint32_t slotValue,
                                     uint32_t extra, const FixedPipelineSet& pipelines) {
    RenderDevice* device = worker->device;
    RenderCommandList& list = *worker->commandList;
    target.resolveTarget(worker, pipelines);
    if (target.framebufferWriteDescriptorSet == nullptr) {
        target.framebufferWriteDescriptorSet = std::make_unique<FramebufferWriteDescriptorTextureSet>(device);
        target.framebufferWriteDescriptorSet->descriptorSet->setTexture(
            target.framebufferWriteDescriptorSet->gInput, target.getReadTexture(), RenderTextureLayout::SHADER_READ,
            target.getReadTextureView());
    }
    if (uploads_.empty()) {
        uploads_.resize(1);
        uploadCount_ = 1;
    }
    if (readbacks_.size() <= readbackCount_) {
        readbacks_.resize(readbackCount_ + 1);
    }
    Readback& readback = readbacks_[readbackCount_++];

    const uint32_t row = rowBytes(width, siz);
    const uint32_t bytes = endRow * row;
    // The last used slot; one too small that already holds rows moves on to a fresh slot, into
    // which its contents are copied so the rows encoded before stay intact.
    uint32_t index = std::max(uploadCount_, 1u) - 1;
    UploadSlot* old = nullptr;
    if (uploads_[index].size < bytes && uploads_[index].gpuBuffer != nullptr) {
        index = uploadCount_++;
        if (uploads_.size() <= index) {
            uploads_.resize(index + 1);
        }
        old = &uploads_[index - 1];
    }
    UploadSlot& slot = uploads_[index];
    resizeSlot(device, slot, bytes);
    if (slot.thirdView == nullptr || slot.thirdViewSiz != siz) {
        slot.thirdView = slot.gpuBuffer->createBufferFormattedView(pixelViewFormat(siz));
        slot.thirdViewSiz = uint8_t(siz);
    }
    if (readback.size < bytes) {
        readback.readbackBuffer =
            device->createBuffer({bytes, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
        readback.size = bytes;
    }
    if (readback.gpuSet == nullptr) {
        readback.gpuSet = std::make_unique<DescriptorSetBuilder>();
        layouts::framebufferOutputWords(*readback.gpuSet);
        readback.gpuSet->create(device);
    }
    readback.gpuSet->descriptorSet->setBuffer(0, slot.gpuBuffer.get(), bytes, nullptr, slot.thirdView.get());
    if (old != nullptr) {
        RenderBufferBarrier copyBarriers[] = {{old->gpuBuffer.get(), RenderBufferAccess::READ},
                                              {slot.gpuBuffer.get(), RenderBufferAccess::WRITE}};
        list.barriers(RenderBarrierStage::COPY, copyBarriers, 2, nullptr, 0);
        list.copyBufferRegion(slot.gpuBuffer->at(0), old->gpuBuffer->at(0), std::min(old->size, bytes));
    }
    RenderBufferBarrier slotBarrier{slot.gpuBuffer.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE};
    RenderTextureBarrier textureBarrier{target.getReadTexture(), RenderTextureLayout::SHADER_READ};
    list.barriers(RenderBarrierStage::COMPUTE, &slotBarrier, 1, &textureBarrier, 1);
    const FixedPipeline& encode =
        format == kDepthFormat
            ? (target.multisampling.sampleCount >= 2 ? pipelines.fbWriteDepthMS : pipelines.fbWriteDepth)
            : pipelines.fbWriteColor;
    list.setPipeline(encode.pipeline.get());
    list.setComputePipelineLayout(encode.layout.get());
    const EncodeConstants constants{{0, firstRow, width, endRow - firstRow, format, siz, slotValue, extra,
                                     pipelines.usesHDR ? 1u : 0u},
                                    target.resolutionScale[0],
                                    target.resolutionScale[1]};
    list.setComputePushConstants(0, &constants);
    list.setComputeDescriptorSet(readback.gpuSet->descriptorSet.get(), 0);
    list.setComputeDescriptorSet(target.framebufferWriteDescriptorSet->descriptorSet.get(), 1);
    lastGroupsX = (width + 7) / 8;
    lastGroupsY = (endRow - firstRow + 7) / 8;
    list.dispatch(lastGroupsX, lastGroupsY, 1);
    slotBarrier.accessBits = RenderBufferAccess::READ;
    list.barriers(RenderBarrierStage::COPY, &slotBarrier, 1, nullptr, 0);
    const uint32_t span = (endRow - firstRow) * row;
    if (span > 0) {
        list.copyBufferRegion(readback.readbackBuffer->at(firstRow * row), slot.gpuBuffer->at(firstRow * row), span);
    }
}

void RenderTargetChanges::readRows(uint32_t firstRow, uint32_t endRow, uint32_t width, uint32_t siz,
                                   uint8_t* destination) {
    if (readIndex_ >= readbackCount_) {
        return;
    }
    Readback& readback = readbacks_[readIndex_++];
    const uint32_t row = rowBytes(width, siz);
    const uint32_t begin = firstRow * row, end = std::min(endRow * row, readback.size);
    if (end <= begin) {
        return;
    }
    const RenderRange range{begin, end};
    const uint8_t* mapped = static_cast<const uint8_t*>(readback.readbackBuffer->map(0, &range));
    std::memcpy(destination, mapped + begin, end - begin);
    readback.readbackBuffer->unmap();
}

void RenderTargetChanges::reset() {
    if (uploadCount_ > 1) {
        std::swap(uploads_[0], uploads_[uploadCount_ - 1]);
        uploadCount_ = 1;
    }
    readbackCount_ = 0;
    readIndex_ = 0;
}

void RenderTargetChanges::copyTile(RenderWorker* worker, RenderTarget& target, uint32_t x, uint32_t y, uint32_t w,
                                   uint32_t h, uint32_t slot, TileCopyTexture& copy,
                                   const FixedPipelineSet& pipelines) {
    copy.left = x;
    copy.top = y;
    copy.width = std::clamp(w, 1u, kMaxTileCopySize);
    copy.height = std::clamp(h, 1u, kMaxTileCopySize);
    copy.flag = 1;
    copy.texelOffset[0] = copy.texelOffset[1] = 0;
    copy.texelMask[0] = copy.texelMask[1] = -1;
    copy.origin[0] = x;
    copy.origin[1] = y;
    copy.slot = slot;
    copy.ratio = 1.0f;
    copy.resolutionScale = target.resolutionScale[0] > 0.0f ? target.resolutionScale[0] : 1.0f;
    copy.invalid = false;
    allocateTileCopy(worker, copy, target.highPrecision, true);
    target.resolveTarget(worker, pipelines);
    TextureCopyDescriptorSet& set = tileCopySourceSet(worker, target);
    RenderCommandList& list = *worker->commandList;
    const RenderTextureBarrier before[] = {{copy.texture.get(), RenderTextureLayout::COLOR_WRITE},
                                           {target.getReadTexture(), RenderTextureLayout::SHADER_READ}};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, before, 2);
    if (copy.newTexture) {
        list.discardTexture(copy.texture.get());
        copy.newTexture = false;
    }
    list.setPipeline(pipelines.textureCopy.pipeline.get());
    list.setGraphicsPipelineLayout(pipelines.textureCopy.layout.get());
    list.setVertexBuffers(0, nullptr, 0, nullptr);
    list.setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
    float rectangle[4];
    tileCopySourceRectangle(target, copy, rectangle);
    drawTileCopy(list, copy, rectangle, target.width, target.height);
    const RenderTextureBarrier after{copy.texture.get(), RenderTextureLayout::SHADER_READ};
    list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &after, 1);
}

} // namespace Prism
