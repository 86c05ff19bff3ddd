#include "prism/framebuffers/render_target.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <xxhash.h>

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"
#include "prism/workers/retired_objects.hpp"

namespace Prism {

using namespace keel;

namespace {

// A full-screen triangle drawn with no vertex buffers.
void drawFullScreen(RenderCommandList& list) { list.drawInstanced(3, 1, 0, 0); }

RenderRect scissorOf(const RenderViewport& v) {
    return {int32_t(std::floor(v.x)), int32_t(std::floor(v.y)), int32_t(std::ceil(v.x + v.width)),
            int32_t(std::ceil(v.y + v.height))};
}

// Draws into the rectangle (x, y, w, h) of target pixels.
void setRectangle(RenderCommandList& list, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const RenderViewport viewport{float(x), float(y), float(w), float(h), 0.0f, 1.0f};
    const RenderRect scissor{int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
}

// A 2D texture of one mip level and layer in its own allocation.
RenderTextureDesc targetTextureDesc(uint32_t w, uint32_t h, const RenderMultisampling& multisampling,
                                    RenderFormat format, uint32_t flags, const RenderClearValue* clear) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = w;
    desc.height = h;
    desc.multisampling = multisampling;
    desc.format = format;
    desc.flags = flags;
    desc.committed = true;
    desc.optimizedClearValue = clear;
    return desc;
}

std::unique_ptr<RenderTextureView> view2D(RenderTexture& texture, RenderFormat format) {
    RenderTextureViewDesc view;
    view.format = format;
    view.dimension = RenderTextureViewDimension::TEXTURE_2D;
    return texture.createTextureView(view);
}

// A set of one texture binding over the target's texture (made on first use).
template <class Set>
Set& sourceSet(std::unique_ptr<Set>& set, RenderDevice* device, RenderTexture* texture, RenderTextureView* view) {
    if (set == nullptr) {
        set = std::make_unique<Set>(device);
        set->descriptorSet->setTexture(set->gInput, texture, RenderTextureLayout::SHADER_READ, view);
    }
    return *set;
}

} // namespace

uint64_t RenderTargetKey::hash() const {
    const uint32_t words[4] = {address, width, siz, type};
    return XXH3_64bits(words, sizeof words);
}

RenderViewport changesViewport(float scaleX, float scaleY, uint32_t width, uint32_t rowCount, uint32_t rowStart) {
    RenderViewport v;
    if (scaleX <= scaleY) {
        v.width = float(width) * scaleX;
        v.height = float(rowCount) * scaleX;
        v.y = float(rowStart) * scaleY + (float(rowCount) * scaleY - float(rowCount) * scaleX) / 2.0f;
    } else {
        v.width = float(width) * scaleY;
        v.height = float(rowCount) * scaleY;
        v.y = float(rowStart) * scaleY;
        v.x = (float(width) * scaleX - float(width) * scaleY) / 2.0f;
    }
    return v;
}

DownsampleShape downsampleShape(uint32_t width, uint32_t height, uint32_t factor) {
    factor = std::max(factor, 1u);
    DownsampleShape s;
    s.width = width < factor ? 1 : width / factor;
    s.height = height < factor ? 1 : height / factor;
    s.groupsX = width < factor ? 1 : (width / factor + 7) / 8;
    s.groupsY = height < factor ? 1 : (height / factor + 7) / 8;
    return s;
}

RenderTarget::RenderTarget(uint32_t address, uint32_t type, const RenderMultisampling& multisampling,
                           bool highPrecision)
    : multisampling(multisampling), address(address), type(type), highPrecision(highPrecision) {}

RenderTarget::~RenderTarget() { releaseTextures(); }

bool RenderTarget::grow(RenderWorker* worker, uint32_t w, uint32_t h) {
    if (width >= w && height >= h) {
        return false;
    }
    const uint32_t newWidth = std::max(width, w), newHeight = std::max(height, h);
    if (type == RenderTargetDepth) {
        setupDepth(worker, newWidth, newHeight);
    } else {
        setupColor(worker, newWidth, newHeight);
    }
    return true;
}

void RenderTarget::setupColor(RenderWorker* worker, uint32_t w, uint32_t h) {
    releaseDeferred();
    width = w;
    height = h;
    downsampledFactor = 0;
    format = colorTargetFormat(highPrecision);
    RenderClearValue clear;
    clear.format = format;
    clear.color[3] = 1.0f;
    RenderTextureDesc desc = targetTextureDesc(w, h, multisampling, format, RenderTextureFlag::RENDER_TARGET, &clear);
    texture = worker->device->createTexture(desc);
    textureView = view2D(*texture, format);
    texture->setName("Render Target Color #" + std::to_string(address));
    generation++;
    if (multisampling.sampleCount >= 2) {
        desc.multisampling = {};
        resolvedTexture = worker->device->createTexture(desc);
        resolvedTextureView = view2D(*resolvedTexture, format);
        resolvedTexture->setName("Render Target Color Resolved #" + std::to_string(address));
    }
}

void RenderTarget::setupDepth(RenderWorker* worker, uint32_t w, uint32_t h) {
    releaseDeferred();
    width = w;
    height = h;
    downsampledFactor = 0;
    format = depthTargetFormat();
    RenderClearValue clear;
    clear.format = format;
    clear.depth = 1.0f;
    clear.stencil = 0;
    texture = worker->device->createTexture(
        targetTextureDesc(w, h, multisampling, format, RenderTextureFlag::DEPTH_TARGET, &clear));
    textureView = view2D(*texture, format);
    texture->setName("Render Target Depth #" + std::to_string(address));
    generation++;
}

void RenderTarget::setupDummy(RenderWorker* worker) {
    if (dummyTexture != nullptr) {
        return;
    }
    dummyTexture = worker->device->createTexture(targetTextureDesc(
        width, height, multisampling, colorTargetFormat(highPrecision), RenderTextureFlag::RENDER_TARGET, nullptr));
    dummyTexture->setName("Render Target Dummy");
}

void RenderTarget::makeFramebuffer(RenderDevice* device) {
    if (framebuffer != nullptr) {
        return;
    }
    RenderFramebufferDesc desc;
    const RenderTexture* color = type == RenderTargetDepth ? dummyTexture.get() : texture.get();
    desc.colorAttachments = &color;
    desc.colorAttachmentsCount = 1;
    if (type == RenderTargetDepth) {
        desc.depthAttachment = texture.get();
    }
    framebuffer = device->createFramebuffer(desc);
}

void RenderTarget::makeResolvedFramebuffer(RenderDevice* device) {
    if (resolvedFramebuffer != nullptr) {
        return;
    }
    RenderFramebufferDesc desc;
    const RenderTexture* color = resolvedTexture.get();
    desc.colorAttachments = &color;
    desc.colorAttachmentsCount = 1;
    resolvedFramebuffer = device->createFramebuffer(desc);
}

void RenderTarget::clearTarget(RenderWorker* worker) {
    RenderCommandList& list = *worker->commandList;
    makeFramebuffer(worker->device);
    RenderTextureBarrier barrier{texture.get(), RenderTextureLayout::COLOR_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(framebuffer.get());
    list.clearColor(0, RenderColor{0.0f, 0.0f, 0.0f, 1.0f});
    needsResolve = true;
}

void RenderTarget::clearDepthTarget(RenderWorker* worker) {
    RenderCommandList& list = *worker->commandList;
    setupDummy(worker);
    makeFramebuffer(worker->device);
    const RenderTextureBarrier barriers[] = {{texture.get(), RenderTextureLayout::DEPTH_WRITE},
                                             {dummyTexture.get(), RenderTextureLayout::COLOR_WRITE}};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
    list.setFramebuffer(framebuffer.get());
    list.clearDepth(true, false, 1.0f, 0);
    needsResolve = true;
}

void RenderTarget::copyFromChanges(RenderWorker* worker, const FramebufferStorageEntry& storage, uint32_t w,
                                   uint32_t rowCount, uint32_t rowStart, const FixedPipelineSet& pipelines) {
    RenderCommandList& list = *worker->commandList;
    const bool depth = type == RenderTargetDepth;
    if (depth) {
        setupDummy(worker);
    }
    makeFramebuffer(worker->device);
    const FixedPipeline& pipeline = depth ? pipelines.fbChangesDrawDepth : pipelines.fbChangesDrawColor;
    RenderTextureBarrier barriers[4] = {
        {texture.get(), depth ? RenderTextureLayout::DEPTH_WRITE : RenderTextureLayout::COLOR_WRITE},
        {storage.colorTexture.get(), RenderTextureLayout::SHADER_READ},
        {storage.auxTexture.get(), RenderTextureLayout::SHADER_READ},
        {dummyTexture.get(), RenderTextureLayout::COLOR_WRITE},
    };
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, depth ? 4 : 3);
    list.setFramebuffer(framebuffer.get());
    const RenderViewport viewport = changesViewport(resolutionScale[0], resolutionScale[1], w, rowCount, rowStart);
    const RenderRect scissor = scissorOf(viewport);
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
    list.setPipeline(pipeline.pipeline.get());
    list.setGraphicsPipelineLayout(pipeline.layout.get());
    const uint32_t constants[2] = {w, rowCount};
    list.setGraphicsPushConstants(0, constants);
    list.setGraphicsDescriptorSet(storage.sampleSet->descriptorSet.get(), 0);
    list.setVertexBuffers(0, nullptr, 0, nullptr);
    drawFullScreen(list);
    needsResolve = true;
}

void RenderTarget::drawTextureCopy(RenderWorker* worker, TextureCopyDescriptorSet& set, uint32_t x, uint32_t y,
                                   uint32_t w, uint32_t h, uint32_t sourceWidth, uint32_t sourceHeight,
                                   const FixedPipelineSet& pipelines) {
    RenderCommandList& list = *worker->commandList;
    if (resolvedTexture != nullptr) {
        makeResolvedFramebuffer(worker->device);
        list.setFramebuffer(resolvedFramebuffer.get());
    } else {
        makeFramebuffer(worker->device);
        list.setFramebuffer(framebuffer.get());
    }
    const FixedPipeline& pipeline = pipelines.textureCopy;
    list.setPipeline(pipeline.pipeline.get());
    list.setGraphicsPipelineLayout(pipeline.layout.get());
    list.setVertexBuffers(0, nullptr, 0, nullptr);
    setRectangle(list, x, y, w, h);
    list.setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
    // The copy shader reads the source at uv x scale + scroll over the viewport: the rectangle's
    // own texels of the source, one for one.
    const float sw = float(std::max(sourceWidth, 1u)), sh = float(std::max(sourceHeight, 1u));
    const float constants[4] = {float(x) / sw, float(y) / sh, float(w) / sw, float(h) / sh};
    list.setGraphicsPushConstants(0, constants);
    drawFullScreen(list);
}

void RenderTarget::copyFromTarget(RenderWorker* worker, RenderTarget& source, const FixedPipelineSet& pipelines) {
    RenderCommandList& list = *worker->commandList;
    const uint32_t w = std::min(width, source.width), h = std::min(height, source.height);
    // Whether the copy went to the resolved texture alone: it is then the newest contents, and a
    // resolve before the next draw must not replace it.
    bool intoResolved = false;
    if (pipelines.usesHardwareResolve && worker->device->getCapabilities().regionResolve) {
        const RenderTextureBarrier barriers[] = {{source.texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                                 {texture.get(), RenderTextureLayout::RESOLVE_DEST}};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        const RenderRect rect{0, 0, int32_t(w), int32_t(h)};
        list.resolveTextureRegion(texture.get(), 0, 0, source.texture.get(), &rect, RenderResolveMode::AVERAGE);
    } else if (multisampling.sampleCount >= 2 && source.multisampling.sampleCount == multisampling.sampleCount) {
        // Sample for sample into the multisampled texture, so the copy survives the next resolve
        // and later draws land on top of it (a copy into the resolved texture alone would be
        // replaced by the first resolve after them).
        makeFramebuffer(worker->device);
        RenderTargetCopyDescriptorSet& set = sourceSet(source.targetCopyDescriptorSet, worker->device,
                                                       source.texture.get(), source.textureView.get());
        const RenderTextureBarrier barriers[] = {{source.texture.get(), RenderTextureLayout::SHADER_READ},
                                                 {texture.get(), RenderTextureLayout::COLOR_WRITE}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list.setFramebuffer(framebuffer.get());
        setRectangle(list, 0, 0, w, h);
        list.setPipeline(pipelines.renderTargetCopyMS.pipeline.get());
        list.setGraphicsPipelineLayout(pipelines.renderTargetCopyMS.layout.get());
        list.setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
        list.setVertexBuffers(0, nullptr, 0, nullptr);
        drawFullScreen(list);
    } else {
        RenderTextureBarrier barriers[] = {{source.texture.get(), RenderTextureLayout::SHADER_READ},
                                           {texture.get(), RenderTextureLayout::COLOR_WRITE},
                                           {resolvedTexture.get(), RenderTextureLayout::COLOR_WRITE}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, resolvedTexture ? 3 : 2);
        TextureCopyDescriptorSet& set = sourceSet(source.textureCopyDescriptorSet, worker->device,
                                                  source.texture.get(), source.textureView.get());
        drawTextureCopy(worker, set, 0, 0, w, h, source.width, source.height, pipelines);
        intoResolved = resolvedTexture != nullptr;
    }
    std::copy(std::begin(source.resolutionScale), std::end(source.resolutionScale), resolutionScale);
    downsampleMultiplier = source.downsampleMultiplier;
    misalignmentX = source.misalignmentX;
    downsampleOffset = source.downsampleOffset;
    needsResolve = !intoResolved;
}

void RenderTarget::convertFromTarget(RenderWorker* worker, RenderTarget& source, uint32_t x, uint32_t y, uint32_t w,
                                     uint32_t h, const FixedPipelineSet& pipelines) {
    RenderCommandList& list = *worker->commandList;
    const bool multisampled = source.multisampling.sampleCount > 1;
    const bool toDepth = type == RenderTargetDepth;
    // Both directions keep the console's 16-bit word (render_target_copy.hlsl).
    const FixedPipeline& pipeline =
        toDepth ? (multisampled ? pipelines.renderTargetCopyDepthMS : pipelines.renderTargetCopyDepth)
                : (multisampled ? pipelines.renderTargetCopyFromDepthMS : pipelines.renderTargetCopyFromDepth);
    if (toDepth) {
        setupDummy(worker);
    }
    makeFramebuffer(worker->device);
    RenderTargetCopyDescriptorSet& set =
        sourceSet(source.targetCopyDescriptorSet, worker->device, source.texture.get(), source.textureView.get());
    const RenderTextureBarrier barriers[] = {
        {texture.get(), toDepth ? RenderTextureLayout::DEPTH_WRITE : RenderTextureLayout::COLOR_WRITE},
        {source.texture.get(), RenderTextureLayout::SHADER_READ},
        {dummyTexture.get(), RenderTextureLayout::COLOR_WRITE},
    };
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, toDepth ? 3 : 2);
    list.setFramebuffer(framebuffer.get());
    setRectangle(list, x, y, w, h);
    list.setPipeline(pipeline.pipeline.get());
    list.setGraphicsPipelineLayout(pipeline.layout.get());
    list.setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
    const uint32_t constants[1] = {highPrecision ? 1u : 0u};
    list.setGraphicsPushConstants(0, constants);
    list.setVertexBuffers(0, nullptr, 0, nullptr);
    drawFullScreen(list);
    needsResolve = true;
}

void RenderTarget::resolveTarget(RenderWorker* worker, const FixedPipelineSet& pipelines) {
    if (!needsResolve || resolvedTexture == nullptr) {
        return;
    }
    RenderCommandList& list = *worker->commandList;
    if (pipelines.usesHardwareResolve) {
        const RenderTextureBarrier barriers[] = {{texture.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                                 {resolvedTexture.get(), RenderTextureLayout::RESOLVE_DEST}};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        list.resolveTexture(resolvedTexture.get(), texture.get());
    } else {
        const RenderTextureBarrier barriers[] = {{texture.get(), RenderTextureLayout::SHADER_READ},
                                                 {resolvedTexture.get(), RenderTextureLayout::COLOR_WRITE}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        TextureCopyDescriptorSet& set =
            sourceSet(textureCopyDescriptorSet, worker->device, texture.get(), textureView.get());
        // The multisampled source is read by the resolving form of the copy.
        makeResolvedFramebuffer(worker->device);
        list.setFramebuffer(resolvedFramebuffer.get());
        const FixedPipeline& pipeline = pipelines.msaaResolve;
        list.setPipeline(pipeline.pipeline.get());
        list.setGraphicsPipelineLayout(pipeline.layout.get());
        list.setVertexBuffers(0, nullptr, 0, nullptr);
        setRectangle(list, 0, 0, width, height);
        list.setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
        const float constants[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        list.setGraphicsPushConstants(0, constants);
        drawFullScreen(list);
    }
    needsResolve = false;
}

void RenderTarget::downsampleTarget(RenderWorker* worker, const FixedPipelineSet& pipelines) {
    resolveTarget(worker, pipelines);
    const uint32_t factor = std::max(downsampleMultiplier, 1u);
    if (downsampledFactor != factor) {
        downsampledTexture.reset();
        downsampledFactor = 0;
    }
    const DownsampleShape shape = downsampleShape(width, height, factor);
    if (downsampledTexture == nullptr) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = shape.width;
        desc.height = shape.height;
        desc.format = colorTargetFormat(highPrecision);
        desc.flags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
        downsampledTexture = worker->device->createTexture(desc);
        downsampledTexture->setName("Render Target Downsampled");
        downsampledFactor = factor;
    }
    if (boxFilterDescriptorSet == nullptr) {
        boxFilterDescriptorSet = std::make_unique<BoxFilterDescriptorSet>(worker->device);
    }
    RenderDescriptorSet& set = *boxFilterDescriptorSet->descriptorSet;
    set.setTexture(boxFilterDescriptorSet->gInput, getReadTexture(), RenderTextureLayout::SHADER_READ,
                   getReadTextureView());
    set.setTexture(boxFilterDescriptorSet->gOutput, downsampledTexture.get(), RenderTextureLayout::GENERAL);
    RenderCommandList& list = *worker->commandList;
    const RenderTextureBarrier barriers[] = {{getReadTexture(), RenderTextureLayout::SHADER_READ},
                                             {downsampledTexture.get(), RenderTextureLayout::GENERAL}};
    list.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
    list.setPipeline(pipelines.boxFilter.pipeline.get());
    list.setComputePipelineLayout(pipelines.boxFilter.layout.get());
    const int32_t constants[6] = {int32_t(width), int32_t(height), int32_t(factor), int32_t(factor), downsampleOffset,
                                  0};
    list.setComputePushConstants(0, constants);
    list.setComputeDescriptorSet(&set, 0);
    list.dispatch(shape.groupsX, shape.groupsY, 1);
}

void RenderTarget::releaseDeferred() {
    RetiredObjects::release(textureView);
    RetiredObjects::release(resolvedTextureView);
    RetiredObjects::release(texture);
    RetiredObjects::release(resolvedTexture);
    RetiredObjects::release(downsampledTexture);
    RetiredObjects::release(dummyTexture);
    RetiredObjects::release(framebuffer);
    RetiredObjects::release(resolvedFramebuffer);
    RetiredObjects::release(targetCopyDescriptorSet);
    RetiredObjects::release(tileCopyDescriptorSet);
    RetiredObjects::release(textureCopyDescriptorSet);
    RetiredObjects::release(boxFilterDescriptorSet);
    RetiredObjects::release(framebufferWriteDescriptorSet);
}

void RenderTarget::releaseTextures() {
    framebufferWriteDescriptorSet.reset();
    boxFilterDescriptorSet.reset();
    textureCopyDescriptorSet.reset();
    tileCopyDescriptorSet.reset();
    targetCopyDescriptorSet.reset();
    resolvedFramebuffer.reset();
    framebuffer.reset();
    dummyTexture.reset();
    downsampledTexture.reset();
    resolvedTextureView.reset();
    textureView.reset();
    resolvedTexture.reset();
    texture.reset();
}

RenderTarget& RenderTargetManager::get(const RenderTargetKey& key, bool bypassOverrides) {
    const uint64_t hash = key.hash();
    if (!bypassOverrides) {
        auto it = overrides_.find(hash);
        if (it != overrides_.end()) {
            return *it->second;
        }
    }
    std::unique_ptr<RenderTarget>& target = targets_[hash];
    if (target == nullptr) {
        target = std::make_unique<RenderTarget>(key.address, key.type, multisampling_, usesHDR_);
    }
    return *target;
}

void RenderTargetManager::destroyAll() { targets_.clear(); }

} // namespace Prism
