// Descriptor sets: one run of the view heap and one of the sampler heap per set, written in place.
#include <algorithm>
#include <cstdio>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"
#include "keel/render_format.hpp"

namespace keel {

namespace {

// Samplers with immutable samplers become static samplers and take view-run positions.
bool usesSamplerRun(const RenderDescriptorRange& range) {
    return range.type == RenderDescriptorRangeType::SAMPLER && range.immutableSampler == nullptr;
}

} // namespace

D3D12DescriptorSet::D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDesc& desc) : device(device) {
    uint32_t viewPosition = 0, samplerPosition = 0;
    const uint32_t fixedRanges = desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0
                                     ? desc.descriptorRangesCount - 1
                                     : desc.descriptorRangesCount;
    for (uint32_t r = 0; r < fixedRanges; r++) {
        const RenderDescriptorRange& range = desc.descriptorRanges[r];
        uint32_t& position = usesSamplerRun(range) ? samplerPosition : viewPosition;
        for (uint32_t i = 0; i < range.count; i++) {
            descriptorTypes.push_back(range.type);
            runPositions.push_back(position++);
        }
    }
    if (fixedRanges < desc.descriptorRangesCount) {
        const RenderDescriptorRange& range = desc.descriptorRanges[fixedRanges];
        uint32_t& position = usesSamplerRun(range) ? samplerPosition : viewPosition;
        descriptorTypes.push_back(range.type);
        runPositions.push_back(position);
        position += desc.boundlessRangeSize;
    }
    lastIndex = descriptorTypes.empty() ? 0 : uint32_t(descriptorTypes.size() - 1);

    if (viewPosition > 0) {
        viewFirst = device->viewHeap.ranges->allocate(viewPosition);
        if (viewFirst == DescriptorHeapRanges::InvalidSlot) {
            reportHeapExhausted();
            return;
        }
        viewCount = viewPosition;
    }
    if (samplerPosition > 0) {
        samplerFirst = device->samplerHeap.ranges->allocate(samplerPosition);
        if (samplerFirst == DescriptorHeapRanges::InvalidSlot) {
            reportHeapExhausted();
            return;
        }
        samplerCount = samplerPosition;
    }
}

D3D12DescriptorSet::~D3D12DescriptorSet() {
    if (viewCount > 0) device->viewHeap.ranges->free(viewFirst, viewCount);
    if (samplerCount > 0) device->samplerHeap.ranges->free(samplerFirst, samplerCount);
}

// A descriptor's place in its run; indices past the last entry continue the last range. A
// position outside the set's own run (past a boundless range's size, or in a set whose
// reservation failed) is refused so that another set's slots stay untouched.
static bool slotIn(const D3D12DescriptorSet& set, uint32_t index, bool samplerRun, uint32_t* slot) {
    if (set.descriptorTypes.empty()) {
        return false;
    }
    const uint32_t j = index < set.lastIndex ? index : set.lastIndex;
    const uint64_t position = uint64_t(set.runPositions[j]) + (index - j);
    const uint32_t first = samplerRun ? set.samplerFirst : set.viewFirst;
    const uint32_t count = samplerRun ? set.samplerCount : set.viewCount;
    if (position >= count) {
        std::fprintf(stderr, "Descriptor index %u is outside the set.\n", index);
        return false;
    }
    *slot = first + uint32_t(position);
    return true;
}

bool D3D12DescriptorSet::viewSlotOf(uint32_t descriptorIndex, uint32_t* slot) const {
    return slotIn(*this, descriptorIndex, false, slot);
}

bool D3D12DescriptorSet::samplerSlotOf(uint32_t descriptorIndex, uint32_t* slot) const {
    return slotIn(*this, descriptorIndex, true, slot);
}

void D3D12DescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                   const RenderBufferStructuredView* structuredView,
                                   const RenderBufferFormattedView* formattedView) {
    uint32_t slot = 0;
    if (buffer == nullptr || !viewSlotOf(descriptorIndex, &slot)) {
        return;
    }
    const auto* d3dBuffer = static_cast<const D3D12Buffer*>(buffer);
    // Views stay inside the resource: a size past its end would let shaders read other memory.
    D3D12_RESOURCE_DESC resourceDesc{};
    if (d3dBuffer->resource != nullptr) {
        d3dBuffer->resource->GetDesc(&resourceDesc);
    }
    const uint64_t resourceSize = resourceDesc.Width;
    const uint64_t size = std::min(bufferSize != 0 ? bufferSize : d3dBuffer->desc.size, resourceSize);
    const RenderDescriptorRangeType type = descriptorTypes[descriptorIndex < lastIndex ? descriptorIndex : lastIndex];
    ID3D12Device* d3d = device->d3d;
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeap.cpuAt(slot);
    ID3D12Resource* resource = d3dBuffer->resource;

    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
    uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: {
        D3D12_CONSTANT_BUFFER_VIEW_DESC cbv{};
        cbv.BufferLocation = d3dBuffer->getDeviceAddress();
        // Constant views are whole 256-byte units; never more units than the resource holds.
        const uint64_t units = std::min(roundUp(size, 256), resourceSize / 256 * 256);
        if (units == 0) {
            return;
        }
        cbv.SizeInBytes = UINT(units);
        d3d->CreateConstantBufferView(&cbv, handle);
        break;
    }
    case RenderDescriptorRangeType::FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: {
        if (formattedView == nullptr) {
            return;
        }
        const RenderFormat format = static_cast<const D3D12BufferFormattedView*>(formattedView)->format;
        const UINT elements = UINT(size / RenderFormatSize(format));
        if (type == RenderDescriptorRangeType::FORMATTED_BUFFER) {
            srv.Format = dxgiFormatOf(format);
            srv.Buffer.NumElements = elements;
            d3d->CreateShaderResourceView(resource, &srv, handle);
        } else {
            uav.Format = dxgiFormatOf(format);
            uav.Buffer.NumElements = elements;
            d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        }
        break;
    }
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER: {
        // A zero stride would divide by zero.
        if (structuredView == nullptr || structuredView->structureByteStride == 0) {
            return;
        }
        const uint64_t first = uint64_t(structuredView->firstElement) * structuredView->structureByteStride;
        const uint64_t room = first < resourceSize ? (resourceSize - first) / structuredView->structureByteStride : 0;
        const UINT elements = UINT(std::min<uint64_t>(size / structuredView->structureByteStride, room));
        if (type == RenderDescriptorRangeType::STRUCTURED_BUFFER) {
            srv.Buffer.FirstElement = structuredView->firstElement;
            srv.Buffer.NumElements = elements;
            srv.Buffer.StructureByteStride = structuredView->structureByteStride;
            d3d->CreateShaderResourceView(resource, &srv, handle);
        } else {
            uav.Buffer.FirstElement = structuredView->firstElement;
            uav.Buffer.NumElements = elements;
            uav.Buffer.StructureByteStride = structuredView->structureByteStride;
            d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        }
        break;
    }
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
        srv.Format = DXGI_FORMAT_R32_TYPELESS;
        srv.Buffer.NumElements = UINT(size / 4);
        srv.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_RAW;
        d3d->CreateShaderResourceView(resource, &srv, handle);
        break;
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
        uav.Format = DXGI_FORMAT_R32_TYPELESS;
        uav.Buffer.NumElements = UINT(size / 4);
        uav.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_RAW;
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        break;
    default: break;
    }
}

void D3D12DescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture,
                                    RenderTextureLayout textureLayout, const RenderTextureView* textureView) {
    uint32_t slot = 0;
    if (!viewSlotOf(descriptorIndex, &slot)) {
        return;
    }
    const RenderDescriptorRangeType type = descriptorTypes[descriptorIndex < lastIndex ? descriptorIndex : lastIndex];
    const auto* d3dTexture = static_cast<const D3D12Texture*>(texture);
    const auto* view = static_cast<const D3D12TextureView*>(textureView);
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeap.cpuAt(slot);
    ID3D12Device* d3d = device->d3d;
    // A view that covers no level or no layer is not a valid descriptor.
    if (view != nullptr && (view->mipLevels == 0 || view->arraySize == 0)) {
        std::fprintf(stderr, "Texture view covers no level or layer; descriptor %u left as it was.\n", descriptorIndex);
        return;
    }

    if (type == RenderDescriptorRangeType::TEXTURE) {
        if (d3dTexture == nullptr) {
            D3D12_SHADER_RESOURCE_VIEW_DESC nullDesc{};
            nullDesc.Format = DXGI_FORMAT_R32_FLOAT;
            nullDesc.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
            nullDesc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            nullDesc.Texture2D.MipLevels = 1;
            d3d->CreateShaderResourceView(nullptr, &nullDesc, handle);
            return;
        }
        if (view == nullptr) {
            d3d->CreateShaderResourceView(d3dTexture->resource, nullptr, handle);
            return;
        }
        D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
        srv.Format = view->format;
        srv.Shader4ComponentMapping = view->componentMapping;
        const bool array = view->arraySize >= 2;
        const bool multisampled = d3dTexture->desc.multisampling.sampleCount >= 2;
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (array) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
                srv.Texture1DArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
                srv.Texture1D = {view->mipSlice, view->mipLevels, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            if (multisampled) {
                srv.ViewDimension = array ? D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY : D3D12_SRV_DIMENSION_TEXTURE2DMS;
                if (array) srv.Texture2DMSArray = {view->arrayIndex, view->arraySize};
            } else if (array) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                srv.Texture2DArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize, 0, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
                srv.Texture2D = {view->mipSlice, view->mipLevels, 0, 0.0f};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            srv.Texture3D = {view->mipSlice, view->mipLevels, 0.0f};
            break;
        case RenderTextureViewDimension::TEXTURE_CUBE:
            if (view->arraySize < 7) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
                srv.TextureCube = {view->mipSlice, view->mipLevels, 0.0f};
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
                srv.TextureCubeArray = {view->mipSlice, view->mipLevels, view->arrayIndex, view->arraySize / 6, 0.0f};
            }
            break;
        default: return;
        }
        d3d->CreateShaderResourceView(d3dTexture->resource, &srv, handle);
    } else if (type == RenderDescriptorRangeType::READ_WRITE_TEXTURE) {
        if (d3dTexture == nullptr) {
            return;
        }
        if (view == nullptr) {
            d3d->CreateUnorderedAccessView(d3dTexture->resource, nullptr, nullptr, handle);
            return;
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
        uav.Format = view->format;
        const bool array = view->arraySize > 1;
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (array) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
                uav.Texture1DArray = {view->mipSlice, view->arrayIndex, view->arraySize};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D;
                uav.Texture1D = {view->mipSlice};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            if (array) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
                uav.Texture2DArray = {view->mipSlice, view->arrayIndex, view->arraySize, 0};
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
                uav.Texture2D = {view->mipSlice, 0};
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            uav.Texture3D = {view->mipSlice, 0, 0};
            break;
        default: return;
        }
        d3d->CreateUnorderedAccessView(d3dTexture->resource, nullptr, &uav, handle);
    }
}

void D3D12DescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
    uint32_t slot = 0;
    if (sampler == nullptr || !samplerSlotOf(descriptorIndex, &slot)) {
        return;
    }
    device->d3d->CreateSampler(&static_cast<const D3D12Sampler*>(sampler)->samplerDesc, device->samplerHeap.cpuAt(slot));
}

void D3D12DescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                  const RenderAccelerationStructure* accelerationStructure) {
    uint32_t slot = 0;
    if (accelerationStructure == nullptr || !viewSlotOf(descriptorIndex, &slot)) {
        return;
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_UNKNOWN;
    srv.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srv.RaytracingAccelerationStructure.Location =
        static_cast<const D3D12AccelerationStructure*>(accelerationStructure)->address();
    device->d3d->CreateShaderResourceView(nullptr, &srv, device->viewHeap.cpuAt(slot));
}

std::unique_ptr<RenderDescriptorSet> D3D12Device::createDescriptorSet(const RenderDescriptorSetDesc& desc) {
    return std::make_unique<D3D12DescriptorSet>(this, desc);
}

} // namespace keel
