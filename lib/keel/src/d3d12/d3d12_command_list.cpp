#include "d3d12_command_list.hpp"

#include <cstdio>

#include "d3d12_rules.hpp"

namespace keel {

namespace {

D3D12_COMMAND_LIST_TYPE listTypeOf(RenderCommandListType type, bool* known) {
    *known = true;
    switch (type) {
    case RenderCommandListType::DIRECT: return D3D12_COMMAND_LIST_TYPE_DIRECT;
    case RenderCommandListType::COMPUTE: return D3D12_COMMAND_LIST_TYPE_COMPUTE;
    case RenderCommandListType::COPY: return D3D12_COMMAND_LIST_TYPE_COPY;
    default: *known = false; return D3D12_COMMAND_LIST_TYPE_DIRECT;
    }
}

bool hasSampleLocations(const D3D12Texture* texture) {
    return texture != nullptr && (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) &&
           texture->desc.multisampling.sampleCount > 1 && texture->desc.multisampling.sampleLocationsEnabled;
}

ID3D12Resource* resourceOf(const RenderBuffer* buffer) {
    return buffer != nullptr ? static_cast<const D3D12Buffer*>(buffer)->resource : nullptr;
}

ID3D12Resource* resourceOf(const RenderTexture* texture) {
    return texture != nullptr ? static_cast<const D3D12Texture*>(texture)->resource : nullptr;
}

uint64_t addressOf(const RenderBufferReference& reference) {
    return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

} // namespace

D3D12_TEXTURE_COPY_LOCATION toTextureCopyLocation(const RenderTextureCopyLocation& location) {
    D3D12_TEXTURE_COPY_LOCATION copy{};
    if (location.type == RenderTextureCopyType::SUBRESOURCE) {
        const auto* texture = static_cast<const D3D12Texture*>(location.texture);
        copy.pResource = resourceOf(location.texture);
        copy.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        copy.SubresourceIndex = location.subresource.arrayIndex * (texture != nullptr ? texture->desc.mipLevels : 1) +
                                location.subresource.mipLevel;
    } else if (location.type == RenderTextureCopyType::PLACED_FOOTPRINT) {
        const auto& footprint = location.placedFootprint;
        copy.pResource = resourceOf(location.buffer);
        copy.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        copy.PlacedFootprint = d3d12::placedFootprintOf(footprint.format, footprint.width, footprint.height,
                                                        footprint.depth, footprint.rowWidth, footprint.offset);
    }
    return copy;
}

D3D12CommandList::D3D12CommandList(D3D12CommandQueue* queue) : queue(queue) {
    bool known = false;
    const D3D12_COMMAND_LIST_TYPE type = listTypeOf(queue->type, &known);
    if (!known) {
        return;
    }
    ID3D12Device* d3d = queue->device->d3d;
    HRESULT result = d3d->CreateCommandAllocator(type, IID_PPV_ARGS(&commandAllocator));
    if (FAILED(result)) {
        reportD3D12Failure("CreateCommandAllocator", result);
        commandAllocator = nullptr;
        return;
    }
    result = d3d->CreateCommandList(0, type, commandAllocator, nullptr, IID_PPV_ARGS(&list));
    if (FAILED(result)) {
        reportD3D12Failure("CreateCommandList", result);
        list = nullptr;
        return;
    }
    if (FAILED(list->QueryInterface(IID_PPV_ARGS(&list1)))) list1 = nullptr;
    if (FAILED(list->QueryInterface(IID_PPV_ARGS(&list4)))) list4 = nullptr;
    list->Close();
}

D3D12CommandList::~D3D12CommandList() {
    releaseCom(list4);
    releaseCom(list1);
    releaseCom(list);
    releaseCom(commandAllocator);
}

void D3D12CommandList::begin() {
    commandAllocator->Reset();
    list->Reset(commandAllocator, nullptr);
    open = true;
}

void D3D12CommandList::end() {
    resetSamplePositions();
    list->Close();
    targetFramebuffer = nullptr;
    targetFramebufferSamplePositionsSet = false;
    activeSamplePositions = false;
    open = false;
    activeTopology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    activeStencilReference = 0;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeGraphicsPipeline = nullptr;
    descriptorHeapsSet = false;
}

void D3D12CommandList::applySamplePositions(const D3D12Texture* texture) {
    if (texture != nullptr && texture->desc.multisampling.sampleLocationsEnabled && list1 != nullptr) {
        auto& positions = scratch<D3D12_SAMPLE_POSITION>();
        const uint32_t count = texture->desc.multisampling.sampleCount < 16 ? texture->desc.multisampling.sampleCount : 16;
        for (uint32_t i = 0; i < count; i++) {
            const RenderMultisamplingLocation& location = texture->desc.multisampling.sampleLocations[i];
            positions.push_back({location.x, location.y});
        }
        list1->SetSamplePositions(count, 1, positions.data());
        activeSamplePositions = true;
    } else {
        resetSamplePositions();
    }
}

void D3D12CommandList::resetSamplePositions() {
    if (activeSamplePositions && list1 != nullptr) {
        list1->SetSamplePositions(0, 0, nullptr);
    }
    activeSamplePositions = false;
    targetFramebufferSamplePositionsSet = false;
}

void D3D12CommandList::barriers(uint32_t stages, const RenderBufferBarrier* bufferBarriers,
                                uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                                uint32_t textureBarriersCount) {
    auto& batch = scratch<D3D12_RESOURCE_BARRIER>();
    const bool copyQueue = queue->type == RenderCommandListType::COPY;
    auto record = [&](ID3D12Resource* resource, D3D12_RESOURCE_STATES& tracked, D3D12_RESOURCE_STATES target,
                      bool unorderedAccess, std::vector<D3D12_RESOURCE_BARRIER>& into) {
        if (tracked == target) {
            if (unorderedAccess) {
                D3D12_RESOURCE_BARRIER barrier{};
                barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
                barrier.UAV.pResource = resource;
                into.push_back(barrier);
            }
        } else {
            D3D12_RESOURCE_BARRIER barrier{};
            barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            barrier.Transition = {resource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, tracked, target};
            into.push_back(barrier);
        }
        tracked = target;
    };

    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        auto* buffer = static_cast<D3D12Buffer*>(bufferBarriers[i].buffer);
        const D3D12_RESOURCE_STATES target =
            d3d12::bufferBarrierState(stages, buffer->desc.flags, bufferBarriers[i].accessBits);
        if (copyQueue) {
            buffer->resourceStates = target;
            continue;
        }
        const bool unordered =
            (buffer->desc.flags & (RenderBufferFlag::UNORDERED_ACCESS | RenderBufferFlag::ACCELERATION_STRUCTURE)) != 0;
        record(buffer->resource, buffer->resourceStates, target, unordered, batch);
    }
    bool depthIssued = false;
    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto* texture = static_cast<D3D12Texture*>(textureBarriers[i].texture);
        const D3D12_RESOURCE_STATES target =
            d3d12::textureBarrierState(stages, texture->desc.flags, textureBarriers[i].layout);
        if (copyQueue) {
            texture->resourceStates = target;
            texture->layout = textureBarriers[i].layout;
            continue;
        }
        const bool unordered = (texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) != 0;
        if (hasSampleLocations(texture)) {
            // Direct3D requires the target's sample positions while its contents are transitioned.
            std::vector<D3D12_RESOURCE_BARRIER> single;
            record(texture->resource, texture->resourceStates, target, unordered, single);
            applySamplePositions(texture);
            if (!single.empty()) {
                list->ResourceBarrier(1, single.data());
            }
            depthIssued = true;
        } else {
            record(texture->resource, texture->resourceStates, target, unordered, batch);
        }
        texture->layout = textureBarriers[i].layout;
    }
    if (depthIssued) {
        resetSamplePositions();
    }
    if (!batch.empty()) {
        list->ResourceBarrier(UINT(batch.size()), batch.data());
    }
}

void D3D12CommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) { list->Dispatch(x, y, z); }

void D3D12CommandList::prepareTargets() {
    if (!targetFramebufferSamplePositionsSet && targetFramebuffer != nullptr) {
        if (targetFramebuffer->depthTarget.texture != nullptr) {
            applySamplePositions(targetFramebuffer->depthTarget.texture);
        }
        targetFramebufferSamplePositionsSet = true;
    }
}

void D3D12CommandList::prepareDraw() {
    if (activeGraphicsPipeline != nullptr && activeGraphicsPipeline->topology != activeTopology) {
        activeTopology = activeGraphicsPipeline->topology;
        list->IASetPrimitiveTopology(activeTopology);
    }
    prepareTargets();
}

void D3D12CommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                     uint32_t startVertexLocation, uint32_t startInstanceLocation) {
    prepareDraw();
    list->DrawInstanced(vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void D3D12CommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                            uint32_t startIndexLocation, int32_t baseVertexLocation,
                                            uint32_t startInstanceLocation) {
    prepareDraw();
    list->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation,
                               startInstanceLocation);
}

void D3D12CommandList::setPipeline(const RenderPipeline* pipeline) {
    const auto* d3dPipeline = static_cast<const D3D12Pipeline*>(pipeline);
    switch (d3dPipeline->type) {
    case D3D12Pipeline::Type::Compute:
        list->SetPipelineState(static_cast<const D3D12ComputePipeline*>(pipeline)->state);
        break;
    case D3D12Pipeline::Type::Graphics:
        activeGraphicsPipeline = static_cast<const D3D12GraphicsPipeline*>(pipeline);
        list->SetPipelineState(activeGraphicsPipeline->state);
        break;
    case D3D12Pipeline::Type::Raytracing:
        if (list4 == nullptr) {
            std::fprintf(stderr, "Ray-tracing pipelines need ID3D12GraphicsCommandList4; not bound.\n");
            return;
        }
        list4->SetPipelineState1(static_cast<const D3D12RaytracingPipeline*>(pipeline)->stateObject);
        break;
    default: break;
    }
}

void D3D12CommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    activeComputePipelineLayout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
    list->SetComputeRootSignature(activeComputePipelineLayout->rootSignature);
}

void D3D12CommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
    list->SetGraphicsRootSignature(activeGraphicsPipelineLayout->rootSignature);
}

void D3D12CommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    setComputePipelineLayout(pipelineLayout);
}

void D3D12CommandList::pushConstants(const D3D12PipelineLayout* layout, bool graphics, uint32_t rangeIndex,
                                     const void* data, uint32_t offset, uint32_t size) {
    // A range the layout does not have would name another root parameter.
    if (layout == nullptr || rangeIndex >= layout->pushConstantRanges.size()) {
        std::fprintf(stderr, "Push-constant range %u is not in the bound layout.\n", rangeIndex);
        return;
    }
    const uint32_t values = d3d12::dwordsOf(size != 0 ? size : layout->pushConstantRanges[rangeIndex].size);
    const uint32_t destination = d3d12::dwordsOf(offset);
    if (graphics) {
        list->SetGraphicsRoot32BitConstants(rangeIndex, values, data, destination);
    } else {
        list->SetComputeRoot32BitConstants(rangeIndex, values, data, destination);
    }
}

void D3D12CommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(activeComputePipelineLayout, false, rangeIndex, data, offset, size);
}

void D3D12CommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(activeGraphicsPipelineLayout, true, rangeIndex, data, offset, size);
}

void D3D12CommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                  uint32_t size) {
    pushConstants(activeComputePipelineLayout, false, rangeIndex, data, offset, size);
}

void D3D12CommandList::setDescriptorHeaps() {
    if (descriptorHeapsSet) {
        return;
    }
    D3D12Device* device = queue->device;
    ID3D12DescriptorHeap* heaps[] = {device->viewHeap.heap, device->samplerHeap.heap};
    list->SetDescriptorHeaps(2, heaps);
    descriptorHeapsSet = true;
}

void D3D12CommandList::bindDescriptorSet(const D3D12PipelineLayout* layout, bool graphics, RenderDescriptorSet* set,
                                         uint32_t setIndex) {
    // A set index the layout does not have would name another root parameter.
    if (layout == nullptr || setIndex >= layout->setCount) {
        std::fprintf(stderr, "Descriptor set %u is not in the bound layout.\n", setIndex);
        return;
    }
    setDescriptorHeaps();
    const auto* d3dSet = static_cast<const D3D12DescriptorSet*>(set);
    D3D12Device* device = queue->device;
    auto bind = [&](uint32_t rootIndex, D3D12_GPU_DESCRIPTOR_HANDLE handle) {
        if (graphics) {
            list->SetGraphicsRootDescriptorTable(rootIndex, handle);
        } else {
            list->SetComputeRootDescriptorTable(rootIndex, handle);
        }
    };
    if (d3dSet->viewCount > 0) {
        bind(layout->setViewRootIndices[setIndex], device->viewHeap.gpuAt(d3dSet->viewFirst));
    }
    if (d3dSet->samplerCount > 0) {
        bind(layout->setSamplerRootIndices[setIndex], device->samplerHeap.gpuAt(d3dSet->samplerFirst));
    }
}

void D3D12CommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeComputePipelineLayout, false, descriptorSet, setIndex);
}

void D3D12CommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeGraphicsPipelineLayout, true, descriptorSet, setIndex);
}

void D3D12CommandList::setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(activeComputePipelineLayout, false, descriptorSet, setIndex);
}

void D3D12CommandList::setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) {
    const D3D12PipelineLayout* layout = activeGraphicsPipelineLayout;
    if (layout == nullptr || rootDescriptorIndex >= layout->rootDescriptorTypes.size()) {
        std::fprintf(stderr, "Root descriptor %u is not in the bound layout.\n", rootDescriptorIndex);
        return;
    }
    const uint64_t address = addressOf(bufferReference);
    const uint32_t rootIndex = layout->rootDescriptorRootIndices[rootDescriptorIndex];
    switch (layout->rootDescriptorTypes[rootDescriptorIndex]) {
    case RenderRootDescriptorType::CONSTANT_BUFFER: list->SetGraphicsRootConstantBufferView(rootIndex, address); break;
    case RenderRootDescriptorType::SHADER_RESOURCE: list->SetGraphicsRootShaderResourceView(rootIndex, address); break;
    case RenderRootDescriptorType::UNORDERED_ACCESS: list->SetGraphicsRootUnorderedAccessView(rootIndex, address); break;
    default: break;
    }
}

void D3D12CommandList::setIndexBuffer(const RenderIndexBufferView* view) {
    if (view == nullptr) {
        list->IASetIndexBuffer(nullptr);
        return;
    }
    D3D12_INDEX_BUFFER_VIEW indexView{addressOf(view->buffer), view->size, dxgiFormatOf(view->format)};
    list->IASetIndexBuffer(&indexView);
}

void D3D12CommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                        const RenderInputSlot* inputSlots) {
    if (views == nullptr || viewCount == 0) {
        return;
    }
    auto& vertexViews = scratch<D3D12_VERTEX_BUFFER_VIEW>();
    vertexViews.resize(viewCount);
    for (uint32_t i = 0; i < viewCount; i++) {
        uint32_t stride = 0;
        for (uint32_t s = 0; inputSlots != nullptr && s < viewCount; s++) {
            if (inputSlots[s].index == startSlot + i) {
                stride = inputSlots[s].stride;
                break;
            }
        }
        vertexViews[i] = {addressOf(views[i].buffer), views[i].size, stride};
    }
    list->IASetVertexBuffers(startSlot, viewCount, vertexViews.data());
}

void D3D12CommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
    static_assert(sizeof(RenderViewport) == sizeof(D3D12_VIEWPORT));
    list->RSSetViewports(count, reinterpret_cast<const D3D12_VIEWPORT*>(viewports));
}

void D3D12CommandList::setScissors(const RenderRect* scissorRects, uint32_t count) {
    auto& rects = scratch<D3D12_RECT>();
    for (uint32_t i = 0; i < count; i++) {
        rects.push_back({scissorRects[i].left, scissorRects[i].top, scissorRects[i].right, scissorRects[i].bottom});
    }
    list->RSSetScissorRects(count, rects.data());
}

void D3D12CommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
    if (framebuffer == nullptr) {
        list->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
        targetFramebuffer = nullptr;
        return;
    }
    const auto* d3dFramebuffer = static_cast<const D3D12Framebuffer*>(framebuffer);
    auto& handles = scratch<D3D12_CPU_DESCRIPTOR_HANDLE>();
    for (const D3D12Framebuffer::Target& target : d3dFramebuffer->colorTargets) {
        handles.push_back(target.handle);
    }
    const bool hasDepth = d3dFramebuffer->depthTarget.texture != nullptr &&
                          d3dFramebuffer->depthTarget.slot != DescriptorHeapRanges::InvalidSlot;
    list->OMSetRenderTargets(UINT(handles.size()), handles.empty() ? nullptr : handles.data(), FALSE,
                             hasDepth ? &d3dFramebuffer->depthTarget.handle : nullptr);
    targetFramebuffer = d3dFramebuffer;
    targetFramebufferSamplePositionsSet = false;
}

static std::vector<D3D12_RECT>& clearRectsOf(const RenderRect* rects, uint32_t count) {
    auto& list = scratch<D3D12_RECT, 1>();
    for (uint32_t i = 0; i < count; i++) {
        list.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
    return list;
}

void D3D12CommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect* clearRects,
                                  uint32_t clearRectsCount) {
    // An attachment the framebuffer does not have (or lost to a full heap) has no view to clear.
    if (targetFramebuffer == nullptr || attachmentIndex >= targetFramebuffer->colorTargets.size()) {
        std::fprintf(stderr, "Colour attachment %u is not in the bound framebuffer.\n", attachmentIndex);
        return;
    }
    prepareTargets();
    auto& rects = clearRectsOf(clearRects, clearRectsCount);
    const float color[4] = {colorValue.r, colorValue.g, colorValue.b, colorValue.a};
    list->ClearRenderTargetView(targetFramebuffer->colorTargets[attachmentIndex].handle, color, UINT(rects.size()),
                                rects.empty() ? nullptr : rects.data());
}

void D3D12CommandList::clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                  const RenderRect* clearRects, uint32_t clearRectsCount) {
    if (targetFramebuffer == nullptr || targetFramebuffer->depthTarget.slot == DescriptorHeapRanges::InvalidSlot) {
        std::fprintf(stderr, "The bound framebuffer has no depth attachment.\n");
        return;
    }
    prepareTargets();
    auto& rects = clearRectsOf(clearRects, clearRectsCount);
    D3D12_CLEAR_FLAGS flags = D3D12_CLEAR_FLAGS(0);
    if (clearDepth) flags |= D3D12_CLEAR_FLAG_DEPTH;
    if (clearStencil) flags |= D3D12_CLEAR_FLAG_STENCIL;
    list->ClearDepthStencilView(targetFramebuffer->depthTarget.handle, flags, depthValue, UINT8(stencilValue),
                                UINT(rects.size()), rects.empty() ? nullptr : rects.data());
}

void D3D12CommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer,
                                        uint64_t size) {
    list->CopyBufferRegion(resourceOf(dstBuffer.ref), dstBuffer.offset, resourceOf(srcBuffer.ref), srcBuffer.offset,
                           size);
}

void D3D12CommandList::copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                         const RenderTextureCopyLocation& srcLocation, uint32_t dstX, uint32_t dstY,
                                         uint32_t dstZ, const RenderBox* srcBox) {
    const D3D12_TEXTURE_COPY_LOCATION dst = toTextureCopyLocation(dstLocation);
    const D3D12_TEXTURE_COPY_LOCATION src = toTextureCopyLocation(srcLocation);
    if (dstLocation.type == RenderTextureCopyType::SUBRESOURCE) {
        applySamplePositions(static_cast<const D3D12Texture*>(dstLocation.texture));
    }
    D3D12_BOX box{};
    if (srcBox != nullptr) {
        box = {UINT(srcBox->left), UINT(srcBox->top), UINT(srcBox->front),
               UINT(srcBox->right), UINT(srcBox->bottom), UINT(srcBox->back)};
    }
    list->CopyTextureRegion(&dst, dstX, dstY, dstZ, &src, srcBox != nullptr ? &box : nullptr);
    resetSamplePositions();
}

void D3D12CommandList::copyTextureToBuffer(const RenderTextureCopyLocation& dstFootprint,
                                           const RenderTextureCopyLocation& srcLocation, const RenderBox* srcBox) {
    copyTextureRegion(dstFootprint, srcLocation, 0, 0, 0, srcBox);
}

void D3D12CommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
    list->CopyResource(resourceOf(dstBuffer), resourceOf(srcBuffer));
}

void D3D12CommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    applySamplePositions(static_cast<const D3D12Texture*>(dstTexture));
    list->CopyResource(resourceOf(dstTexture), resourceOf(srcTexture));
    resetSamplePositions();
}

void D3D12CommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    const auto* dst = static_cast<const D3D12Texture*>(dstTexture);
    applySamplePositions(dst);
    list->ResolveSubresource(dst->resource, 0, resourceOf(srcTexture), 0, dxgiFormatOf(dst->desc.format));
    resetSamplePositions();
}

void D3D12CommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                            const RenderTexture* srcTexture, const RenderRect* srcRect,
                                            RenderResolveMode resolveMode) {
    if (list1 == nullptr) {
        std::fprintf(stderr, "Region resolves need ID3D12GraphicsCommandList1; not recorded.\n");
        return;
    }
    const auto* dst = static_cast<const D3D12Texture*>(dstTexture);
    D3D12_RECT rect{};
    if (srcRect != nullptr) rect = {srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    const D3D12_RESOLVE_MODE mode = resolveMode == RenderResolveMode::MIN   ? D3D12_RESOLVE_MODE_MIN
                                    : resolveMode == RenderResolveMode::MAX ? D3D12_RESOLVE_MODE_MAX
                                                                            : D3D12_RESOLVE_MODE_AVERAGE;
    applySamplePositions(dst);
    list1->ResolveSubresourceRegion(dst->resource, 0, dstX, dstY, resourceOf(srcTexture), 0,
                                    srcRect != nullptr ? &rect : nullptr, dxgiFormatOf(dst->desc.format), mode);
    resetSamplePositions();
}

void D3D12CommandList::discardTexture(const RenderTexture* texture) {
    list->DiscardResource(resourceOf(texture), nullptr);
}

void D3D12CommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
    const auto* pool = static_cast<const D3D12QueryPool*>(queryPool);
    // A query past the pool's end would resolve outside its readback buffer.
    if (pool->queryHeap == nullptr || queryIndex >= pool->getCount()) {
        std::fprintf(stderr, "Query %u is not in the pool.\n", queryIndex);
        return;
    }
    list->EndQuery(pool->queryHeap, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex);
    list->ResolveQueryData(pool->queryHeap, D3D12_QUERY_TYPE_TIMESTAMP, queryIndex, 1,
                           static_cast<const D3D12Buffer*>(pool->readbackBuffer.get())->resource,
                           uint64_t(queryIndex) * 8);
}

} // namespace keel
