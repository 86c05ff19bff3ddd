#include "prism/framebuffers/framebuffer_operations.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/render/fixed_point.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/rdram_snapshots.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"
#include "prism/workers/retired_objects.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr uint32_t kDepthFormat = 5;

uint32_t clampedSize(long v) { return uint32_t(std::clamp<long>(v, 1, kMaxTileCopySize)); }
uint32_t clampedOrigin(long v) { return uint32_t(std::clamp<long>(v, 0, kMaxTileCopySize)); }

} // namespace

void allocateTileCopy(RenderWorker* worker, TileCopyTexture& copy, bool highPrecision, bool withFramebuffer) {
    if (copy.texture != nullptr && (copy.textureWidth < copy.width || copy.textureHeight < copy.height)) {
        // Draws of a frame still on the GPU may sample the old texture: it waits in the
        // retirement lists while the queue runs pipelined.
        RetiredObjects::release(copy.framebuffer);
        RetiredObjects::release(copy.texture);
    }
    if (copy.texture == nullptr) {
        copy.textureWidth = roundStorageSize(copy.width);
        copy.textureHeight = roundStorageSize(copy.height);
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = copy.textureWidth;
        desc.height = copy.textureHeight;
        desc.format = colorTargetFormat(highPrecision);
        desc.flags = RenderTextureFlag::RENDER_TARGET | RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
        copy.texture = worker->device->createTexture(desc);
        copy.texture->setName("Tile Copy #" + std::to_string(copy.id));
        copy.newTexture = true;
    }
    if (withFramebuffer && copy.framebuffer == nullptr) {
        RenderFramebufferDesc desc;
        const RenderTexture* color = copy.texture.get();
        desc.colorAttachments = &color;
        desc.colorAttachmentsCount = 1;
        copy.framebuffer = worker->device->createFramebuffer(desc);
    }
}

TextureCopyDescriptorSet& tileCopySourceSet(RenderWorker* worker, RenderTarget& target) {
    if (target.tileCopyDescriptorSet == nullptr) {
        target.tileCopyDescriptorSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        target.tileCopyDescriptorSet->descriptorSet->setTexture(target.tileCopyDescriptorSet->gInput,
                                                                target.getReadTexture(),
                                                                RenderTextureLayout::SHADER_READ,
                                                                target.getReadTextureView());
    }
    return *target.tileCopyDescriptorSet;
}

void tileCopySourceRectangle(const RenderTarget& target, const TileCopyTexture& copy, float rectangle[4]) {
    const uint32_t width = std::min(target.width, copy.left + copy.width) - std::min(target.width, copy.left);
    const uint32_t height = std::min(target.height, copy.top + copy.height) - std::min(target.height, copy.top);
    rectangle[0] = float(copy.left);
    rectangle[1] = float(copy.top);
    rectangle[2] = float(width);
    rectangle[3] = float(height);
}

void drawTileCopy(RenderCommandList& list, const TileCopyTexture& copy, const float rectangle[4], uint32_t sourceWidth,
                  uint32_t sourceHeight) {
    list.setFramebuffer(copy.framebuffer.get());
    const RenderViewport viewport{0.0f, 0.0f, float(copy.width), float(copy.height), 0.0f, 1.0f};
    const RenderRect scissor{0, 0, int32_t(copy.width), int32_t(copy.height)};
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
    // The copy shader reads uv x scale + scroll of its source: the rectangle, stretched over the
    // copy when the source was clipped.
    const float sw = float(std::max(sourceWidth, 1u)), sh = float(std::max(sourceHeight, 1u));
    const float constants[4] = {rectangle[0] / sw, rectangle[1] / sh, rectangle[2] / sw, rectangle[3] / sh};
    list.setGraphicsPushConstants(0, constants);
    list.drawInstanced(3, 1, 0, 0);
}

FramebufferOperations::~FramebufferOperations() = default;


TileCopyTexture& FramebufferOperations::tileCopy(uint64_t id) {
    TileCopyTexture& copy = tileCopies_[id];
    copy.id = id;
    return copy;
}

TileCopyTexture* FramebufferOperations::findTileCopy(uint64_t id) {
    auto it = tileCopies_.find(id);
    return it == tileCopies_.end() ? nullptr : &it->second;
}

void FramebufferOperations::prepareOperations(RenderWorker* worker, const std::vector<FramebufferOperation>& operations,
                                              float2 scale, FramebufferManager& framebuffers,
                                              RenderTargetManager& targets, std::set<RenderTarget*>& resizedTargets) {
    highPrecision_ = targets.usesHDR();
    for (const FramebufferOperation& operation : operations) {
        if (operation.type == OperationReinterpretTile) {
            prepareReinterpretation(worker, operation, highPrecision_);
        } else if (operation.type == OperationCreateTileCopy) {
            prepareTileCopy(worker, operation, scale, framebuffers, targets, resizedTargets);
        }
    }
}

void FramebufferOperations::prepareTileCopy(RenderWorker* worker, const FramebufferOperation& operation, float2 scale,
                                            FramebufferManager& framebuffers, RenderTargetManager& targets,
                                            std::set<RenderTarget*>& resizedTargets) {
    TileCopyTexture& copy = tileCopy(operation.id);
    Framebuffer* framebuffer = framebuffers.findFramebuffer(operation.address);
    if (framebuffer == nullptr) {
        copy.invalid = true;
        return;
    }
    const TileCopyDescriptor& d = operation.descriptor;
    copy.address = operation.address;
    copy.width = clampedSize(std::lround((float(d.right) - float(d.left)) * scale.x));
    copy.height = clampedSize(std::lround((float(d.bottom) - float(d.top)) * scale.y));
    copy.left = clampedOrigin(std::lround(float(d.left) * scale.x));
    copy.top = clampedOrigin(std::lround(float(d.top) * scale.y));
    copy.flag = 1;
    copy.texelOffset[0] = copy.texelOffset[1] = 0;
    copy.texelMask[0] = copy.texelMask[1] = -1;
    copy.origin[0] = copy.left;
    copy.origin[1] = copy.top;
    copy.slot = d.slot;
    copy.ratio = 1.0f;
    copy.resolutionScale = scale.x > 0.0f ? scale.x : 1.0f;
    copy.colorGrew = copy.depthGrew = copy.invalid = false;
    allocateTileCopy(worker, copy, highPrecision_, true);

    const ScaledTargetSize size = scaledTargetSize(framebuffer->width, framebuffer->height, scale);
    auto growTarget = [&](uint32_t type, bool& grew) {
        RenderTarget& target = targets.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, type});
        if (target.grow(worker, size.width, size.height)) {
            target.resolutionScale[0] = scale.x;
            target.resolutionScale[1] = scale.y;
            resizedTargets.insert(&target);
            grew = true;
        }
    };
    growTarget(RenderTargetColor, copy.colorGrew);
    if (framebuffer->usedAsDepth) {
        growTarget(RenderTargetDepth, copy.depthGrew);
    }
}

void FramebufferOperations::prepareReinterpretation(RenderWorker* worker, const FramebufferOperation& operation,
                                                    bool highPrecision) {
    TileCopyTexture& source = tileCopy(operation.otherId);
    if (source.texture == nullptr) {
        source.invalid = true;
        return;
    }
    uint32_t w = source.width;
    float ratio = 1.0f;
    if (operation.destinationSiz > operation.sourceSiz) {
        const uint32_t k = operation.destinationSiz - operation.sourceSiz;
        w >>= k;
        ratio = float(1u << k);
    } else if (operation.destinationSiz < operation.sourceSiz) {
        const uint32_t k = operation.sourceSiz - operation.destinationSiz;
        w <<= k;
        ratio = 1.0f / float(1u << k);
    }
    TileCopyTexture& destination = tileCopy(operation.id);
    destination.flag = operation.flag;
    destination.texelOffset[0] = int32_t(operation.values[0]);
    destination.texelOffset[1] = int32_t(operation.values[0] >> 32);
    destination.texelMask[0] = int32_t(operation.values[1]);
    destination.texelMask[1] = int32_t(operation.values[1] >> 32);
    destination.width = clampedSize(long(w));
    destination.height = clampedSize(long(source.height));
    destination.ratio = ratio;
    destination.resolutionScale = source.resolutionScale;
    destination.origin[0] = source.origin[0];
    destination.origin[1] = source.origin[1];
    destination.slot = source.slot;
    destination.invalid = false;
    source.invalid = false;
    allocateTileCopy(worker, destination, highPrecision, false);
}

void FramebufferOperations::writeChanges(RenderWorker* worker, FramebufferStorage& storagePool,
                                         const FramebufferOperation& operation, FramebufferManager& framebuffers,
                                         RenderTargetManager& targets, const FixedPipelineSet& pipelines) {
    Framebuffer* framebuffer = framebuffers.findFramebuffer(operation.address);
    FramebufferStorageEntry* entry = storagePool.findAt(operation.id);
    if (framebuffer == nullptr || framebuffer->lastDrawType == 0 || entry == nullptr) {
        return;
    }
    RenderTarget& target =
        targets.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, framebuffer->lastDrawType});
    if (!target.isEmpty()) {
        target.copyFromChanges(worker, *entry, framebuffer->width, framebuffer->height, 0, pipelines);
    }
}

void FramebufferOperations::refill(RenderWorker* worker, const Framebuffer& framebuffer, RenderTarget& target,
                                   uint32_t format, FramebufferStorage& storagePool, const RdramSnapshots& snapshot,
                                   uint32_t frameIndex, const FixedPipelineSet& pipelines) {
    FramebufferStorageEntry* entry = framebufferGpu(framebuffer.addressStart)
                                         .uploadFromRegion(worker, framebuffer, snapshot, frameIndex, storagePool,
                                                           format, true, 0, framebuffer.height, pipelines);
    if (entry != nullptr) {
        target.copyFromChanges(worker, *entry, framebuffer.width, framebuffer.height, 0, pipelines);
    }
}

void FramebufferOperations::recordTileCopy(RenderWorker* worker, const FramebufferOperation& operation,
                                           FramebufferStorage& storagePool, const RdramSnapshots& snapshot,
                                           FramebufferManager& framebuffers, RenderTargetManager& targets,
                                           uint32_t frameIndex, const FixedPipelineSet& pipelines) {
    TileCopyTexture* copy = findTileCopy(operation.id);
    Framebuffer* framebuffer = framebuffers.findFramebuffer(operation.address);
    if (copy == nullptr || copy->invalid || framebuffer == nullptr) {
        return;
    }
    RenderTarget& color =
        targets.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, RenderTargetColor});
    if (copy->colorGrew) {
        // A recreated target starts from what game memory held.
        color.clearTarget(worker);
        refill(worker, *framebuffer, color, framebuffer->format, storagePool, snapshot, frameIndex, pipelines);
    }
    if (framebuffer->lastDrawType == RenderTargetDepth) {
        RenderTarget& depth =
            targets.get({framebuffer->addressStart, framebuffer->width, framebuffer->siz, RenderTargetDepth});
        if (copy->depthGrew) {
            depth.clearDepthTarget(worker);
            refill(worker, *framebuffer, depth, kDepthFormat, storagePool, snapshot, frameIndex, pipelines);
        }
        const FixedPointRect& m = framebuffer->modifiedRect;
        if (!m.isNull()) {
            const uint32_t left = uint32_t(std::max(m.left(1), 0)), top = uint32_t(std::max(m.top(1), 0));
            const uint32_t right = uint32_t(std::max(m.right(1), 0)), bottom = uint32_t(std::max(m.bottom(1), 0));
            if (right > left && bottom > top) {
                color.convertFromTarget(worker, depth, left, top, right - left, bottom - top, pipelines);
            }
        }
        framebuffer->clearModified();
    }
    color.resolveTarget(worker, pipelines);
    readTargets_.insert(&color);
    if (copy->newTexture) {
        newTextures_.push_back(copy->texture.get());
        copy->newTexture = false;
    }
    CopyDraw& draw = draws_.emplace_back(
        CopyDraw{color.getReadTexture(), color.width, color.height, copy, &tileCopySourceSet(worker, color), {}});
    tileCopySourceRectangle(color, *copy, draw.rectangle);
}

void FramebufferOperations::recordReinterpretation(RenderWorker* worker, const FramebufferOperation& operation,
                                                   const PaletteTextureLookup& palettes, uint64_t paletteKey,
                                                   uint64_t writeCounter, bool highPrecision) {
    TileCopyTexture* source = findTileCopy(operation.otherId);
    if (source == nullptr || source->invalid || source->texture == nullptr) {
        return;
    }
    TileCopyTexture& destination = tileCopy(operation.id);
    if (destination.texture == nullptr) {
        return;
    }
    Dispatch dispatch{source, &destination, nullptr, {}};
    uint32_t* c = dispatch.constants;
    c[0] = destination.width;
    c[1] = destination.height;
    std::memcpy(&c[2], &destination.ratio, 4);
    c[3] = operation.sourceSiz;
    c[4] = operation.sourceFormat;
    c[5] = operation.destinationSiz;
    c[6] = operation.destinationFormat;
    c[7] = operation.paletteHash != 0 ? operation.paletteIndex + 1 : 0;
    c[8] = destination.slot;
    c[9] = uint32_t(destination.id + writeCounter);
    c[10] = destination.origin[0];
    c[11] = destination.origin[1];
    c[12] = highPrecision ? 1 : 0;
    std::memcpy(&c[13], &destination.resolutionScale, 4);
    if (destination.newTexture) {
        newTextures_.push_back(destination.texture.get());
        destination.newTexture = false;
    }
    if (reinterpretSets_.size() <= reinterpretSetCount_) {
        reinterpretSets_.resize(reinterpretSetCount_ + 1);
    }
    std::unique_ptr<FramebufferReinterpretDescriptorSet>& set = reinterpretSets_[reinterpretSetCount_++];
    if (set == nullptr) {
        set = std::make_unique<FramebufferReinterpretDescriptorSet>(worker->device);
    }
    set->descriptorSet->setTexture(set->gInputColor, source->texture.get(), RenderTextureLayout::SHADER_READ);
    set->descriptorSet->setTexture(set->gOutput, destination.texture.get(), RenderTextureLayout::GENERAL);
    if (operation.paletteHash != 0) {
        if (RenderTexture* palette = palettes ? palettes(operation.paletteHash, paletteKey) : nullptr) {
            set->descriptorSet->setTexture(set->gInputTLUT, palette, RenderTextureLayout::SHADER_READ);
        }
    } else {
        if (dummyPaletteTexture_ == nullptr) {
            RenderTextureDesc desc;
            desc.dimension = RenderTextureDimension::TEXTURE_1D;
            desc.width = 4;
            desc.height = 1;
            desc.format = RenderFormat::R8_UINT;
            dummyPaletteTexture_ = worker->device->createTexture(desc);
            RenderTextureBarrier barrier{dummyPaletteTexture_.get(), RenderTextureLayout::SHADER_READ};
            worker->commandList->barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &barrier, 1);
        }
        set->descriptorSet->setTexture(set->gInputTLUT, dummyPaletteTexture_.get(), RenderTextureLayout::SHADER_READ);
    }
    dispatch.set = set.get();
    dispatches_.push_back(dispatch);
}

void FramebufferOperations::executeOperations(RenderWorker* worker, FramebufferStorage& storagePool,
                                              const RdramSnapshots& snapshot, const FixedPipelineSet& pipelines,
                                              const PaletteTextureLookup& palettes,
                                              const std::vector<FramebufferOperation>& operations,
                                              FramebufferManager& framebuffers, RenderTargetManager& targets,
                                              uint32_t frameIndex, uint64_t paletteKey) {
    draws_.clear();
    readTargets_.clear();
    dispatches_.clear();
    newTextures_.clear();
    for (const FramebufferOperation& operation : operations) {
        switch (operation.type) {
        case OperationReinterpretTile:
            recordReinterpretation(worker, operation, palettes, paletteKey, framebuffers.writeCounter,
                                   targets.usesHDR());
            break;
        case OperationCreateTileCopy:
            recordTileCopy(worker, operation, storagePool, snapshot, framebuffers, targets, frameIndex, pipelines);
            break;
        case OperationWriteChanges:
            writeChanges(worker, storagePool, operation, framebuffers, targets, pipelines);
            break;
        default: break;
        }
    }
    RenderCommandList& list = *worker->commandList;
    if (!newTextures_.empty()) {
        barriers_.clear();
        for (RenderTexture* texture : newTextures_) barriers_.push_back({texture, RenderTextureLayout::COLOR_WRITE});
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers_.data(), uint32_t(barriers_.size()));
        for (RenderTexture* texture : newTextures_) list.discardTexture(texture);
    }
    if (!draws_.empty()) {
        barriers_.clear();
        for (const CopyDraw& draw : draws_) barriers_.push_back({draw.destination->texture.get(), RenderTextureLayout::COLOR_WRITE});
        for (RenderTarget* target : readTargets_) barriers_.push_back({target->getReadTexture(), RenderTextureLayout::SHADER_READ});
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers_.data(), uint32_t(barriers_.size()));
        list.setPipeline(pipelines.textureCopy.pipeline.get());
        list.setGraphicsPipelineLayout(pipelines.textureCopy.layout.get());
        list.setVertexBuffers(0, nullptr, 0, nullptr);
        const TextureCopyDescriptorSet* bound = nullptr;
        for (const CopyDraw& draw : draws_) {
            if (draw.set != bound) {
                list.setGraphicsDescriptorSet(draw.set->descriptorSet.get(), 0);
                bound = draw.set;
            }
            drawTileCopy(list, *draw.destination, draw.rectangle, draw.sourceWidth, draw.sourceHeight);
        }
        barriers_.clear();
        for (const CopyDraw& draw : draws_) barriers_.push_back({draw.destination->texture.get(), RenderTextureLayout::SHADER_READ});
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, barriers_.data(), uint32_t(barriers_.size()));
    }
    if (!dispatches_.empty()) {
        barriers_.clear();
        for (const Dispatch& d : dispatches_) barriers_.push_back({d.destination->texture.get(), RenderTextureLayout::GENERAL});
        list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, barriers_.data(), uint32_t(barriers_.size()));
        list.setPipeline(pipelines.fbReinterpret.pipeline.get());
        list.setComputePipelineLayout(pipelines.fbReinterpret.layout.get());
        for (const Dispatch& d : dispatches_) {
            list.setComputeDescriptorSet(d.set->descriptorSet.get(), 0);
            list.setComputePushConstants(0, d.constants);
            list.dispatch((d.destination->width + 7) / 8, (d.destination->height + 7) / 8, 1);
        }
        barriers_.clear();
        for (const Dispatch& d : dispatches_) barriers_.push_back({d.destination->texture.get(), RenderTextureLayout::SHADER_READ});
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, barriers_.data(), uint32_t(barriers_.size()));
    }
}

void FramebufferOperations::prepareAndExecuteOperations(
    RenderWorker* worker, FramebufferStorage& storagePool, const RdramSnapshots& snapshot,
    const FixedPipelineSet& pipelines, const PaletteTextureLookup& palettes,
    const std::vector<FramebufferOperation>& operations, FramebufferManager& framebuffers,
    RenderTargetManager& targets, uint32_t frameIndex, uint64_t paletteKey, float2 scale,
    std::set<RenderTarget*>& resizedTargets) {
    resetReinterpretSets();
    prepareOperations(worker, operations, scale, framebuffers, targets, resizedTargets);
    executeOperations(worker, storagePool, snapshot, pipelines, palettes, operations, framebuffers, targets,
                      frameIndex, paletteKey);
}

} // namespace Prism
