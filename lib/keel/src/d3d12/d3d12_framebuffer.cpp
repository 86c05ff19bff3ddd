// Framebuffers (render-target and depth-stencil views in the device's target heaps) and
// timestamp query pools.
#include <cstring>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"

namespace keel {

namespace {

struct ViewShape {
    RenderTextureViewDimension dimension;
    bool multisampled, array;
    uint32_t mipSlice, firstArraySlice, arraySize;
};

ViewShape shapeOf(const D3D12Texture& texture, const D3D12TextureView* view) {
    ViewShape shape{};
    shape.multisampled = texture.desc.multisampling.sampleCount >= 2;
    shape.array = texture.desc.arraySize >= 2;
    if (view != nullptr) {
        shape.dimension = view->dimension;
        shape.mipSlice = view->desc.mipSlice;
        shape.firstArraySlice = view->desc.arrayIndex;
        shape.arraySize = view->desc.arraySize;
    } else {
        switch (texture.desc.dimension) {
        case RenderTextureDimension::TEXTURE_1D: shape.dimension = RenderTextureViewDimension::TEXTURE_1D; break;
        case RenderTextureDimension::TEXTURE_3D: shape.dimension = RenderTextureViewDimension::TEXTURE_3D; break;
        default: shape.dimension = RenderTextureViewDimension::TEXTURE_2D; break;
        }
        shape.arraySize = texture.desc.arraySize;
    }
    return shape;
}

} // namespace

D3D12Framebuffer::D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDesc& desc) : device(device) {
    for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
        const D3D12TextureView* view = nullptr;
        const D3D12Texture* texture = static_cast<const D3D12Texture*>(desc.colorAttachments[i]);
        if (desc.colorAttachmentViews != nullptr && desc.colorAttachmentViews[i] != nullptr) {
            view = static_cast<const D3D12TextureView*>(desc.colorAttachmentViews[i]);
            texture = view->texture;
        }
        if (i == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
        const uint32_t slot = device->colorTargetHeap.ranges->allocate(1);
        if (slot == DescriptorHeapRanges::InvalidSlot) {
            reportHeapExhausted();
            continue;
        }
        const ViewShape shape = shapeOf(*texture, view);
        D3D12_RENDER_TARGET_VIEW_DESC rtv{};
        rtv.Format = view != nullptr ? view->format : dxgiFormatOf(texture->desc.format);
        if (shape.dimension == RenderTextureViewDimension::TEXTURE_3D) {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE3D;
            rtv.Texture3D = {shape.mipSlice, 0, 1};
        } else if (shape.dimension == RenderTextureViewDimension::TEXTURE_1D) {
            if (shape.array) {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1DARRAY;
                rtv.Texture1DArray = {shape.mipSlice, shape.firstArraySlice, shape.arraySize};
            } else {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1D;
                rtv.Texture1D = {shape.mipSlice};
            }
        } else if (shape.array) {
            if (shape.multisampled) {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY;
                rtv.Texture2DMSArray = {shape.firstArraySlice, shape.arraySize};
            } else {
                rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
                rtv.Texture2DArray = {shape.mipSlice, shape.firstArraySlice, shape.arraySize, 0};
            }
        } else if (shape.multisampled) {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMS;
        } else {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
            rtv.Texture2D = {shape.mipSlice, 0};
        }
        const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->colorTargetHeap.cpuAt(slot);
        device->d3d->CreateRenderTargetView(texture->resource, &rtv, handle);
        colorTargets.push_back({texture, handle, slot});
    }

    const D3D12TextureView* depthView = static_cast<const D3D12TextureView*>(desc.depthAttachmentView);
    const D3D12Texture* depthTexture =
        depthView != nullptr ? depthView->texture : static_cast<const D3D12Texture*>(desc.depthAttachment);
    if (depthTexture == nullptr) {
        return;
    }
    if (desc.colorAttachmentsCount == 0) {
        width = depthTexture->desc.width;
        height = depthTexture->desc.height;
    }
    const uint32_t slot = device->depthTargetHeap.ranges->allocate(1);
    if (slot == DescriptorHeapRanges::InvalidSlot) {
        reportHeapExhausted();
        return;
    }
    const ViewShape shape = shapeOf(*depthTexture, depthView);
    D3D12_DEPTH_STENCIL_VIEW_DESC dsv{};
    dsv.Format = depthView != nullptr ? dxgiDepthFormatOf(depthView->desc.format)
                                      : dxgiDepthFormatOf(depthTexture->desc.format);
    dsv.Flags = desc.depthAttachmentReadOnly ? D3D12_DSV_FLAG_READ_ONLY_DEPTH : D3D12_DSV_FLAG_NONE;
    if (shape.dimension == RenderTextureViewDimension::TEXTURE_1D) {
        if (shape.array) {
            dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1DARRAY;
            dsv.Texture1DArray = {shape.mipSlice, shape.firstArraySlice, shape.arraySize};
        } else {
            dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1D;
            dsv.Texture1D = {shape.mipSlice};
        }
    } else if (shape.array) {
        if (shape.multisampled) {
            dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY;
            dsv.Texture2DMSArray = {shape.firstArraySlice, shape.arraySize};
        } else {
            dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
            dsv.Texture2DArray = {shape.mipSlice, shape.firstArraySlice, shape.arraySize};
        }
    } else if (shape.multisampled) {
        dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMS;
    } else {
        dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
        dsv.Texture2D = {shape.mipSlice};
    }
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->depthTargetHeap.cpuAt(slot);
    device->d3d->CreateDepthStencilView(depthTexture->resource, &dsv, handle);
    depthTarget = {depthTexture, handle, slot};
}

D3D12Framebuffer::~D3D12Framebuffer() {
    for (const Target& target : colorTargets) {
        device->colorTargetHeap.ranges->free(target.slot, 1);
    }
    if (depthTarget.slot != DescriptorHeapRanges::InvalidSlot) {
        device->depthTargetHeap.ranges->free(depthTarget.slot, 1);
    }
}

std::unique_ptr<RenderFramebuffer> D3D12Device::createFramebuffer(const RenderFramebufferDesc& desc) {
    return std::make_unique<D3D12Framebuffer>(this, desc);
}

// ---- Query pools -------------------------------------------------------------------------

D3D12QueryPool::D3D12QueryPool(D3D12Device* device, uint32_t queryCount) : device(device) {
    D3D12_QUERY_HEAP_DESC heapDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, queryCount, 0};
    const HRESULT result = device->d3d->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&queryHeap));
    if (FAILED(result)) {
        reportD3D12Failure("CreateQueryHeap", result);
        queryHeap = nullptr;
        return;
    }
    readbackBuffer = device->createBuffer({uint64_t(queryCount) * 8, RenderHeapType::READBACK, 0, false});
    results.assign(queryCount, 0);
}

D3D12QueryPool::~D3D12QueryPool() {
    releaseCom(queryHeap);
    readbackBuffer.reset();
}

void D3D12QueryPool::queryResults() {
    if (readbackBuffer == nullptr) {
        return;
    }
    const void* data = readbackBuffer->map(0, nullptr);
    if (data == nullptr) {
        return;
    }
    std::memcpy(results.data(), data, results.size() * sizeof(uint64_t));
    readbackBuffer->unmap(0, nullptr);
    for (uint64_t& value : results) {
        value = d3d12::ticksToNanoseconds(value, device->timestampFrequency);
    }
}

std::unique_ptr<RenderQueryPool> D3D12Device::createQueryPool(uint32_t queryCount) {
    return std::make_unique<D3D12QueryPool>(this, queryCount);
}

} // namespace keel
