// Buffers, textures, their views, pools, samplers, shaders and acceleration structures.
#include <cstring>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"

namespace keel {

// ---- Pools -------------------------------------------------------------------------------

D3D12Pool::D3D12Pool(D3D12Device* device, const RenderPoolDesc& desc, bool unifiedMemory)
    : device(device), desc(desc) {
    D3D12_HEAP_PROPERTIES properties{};
    if (unifiedMemory && desc.heapType == RenderHeapType::GPU_UPLOAD) {
        // Unified memory: device-local memory the host writes, as an upload heap's pages.
        device->d3d->GetCustomHeapProperties(&properties, 0, D3D12_HEAP_TYPE_UPLOAD);
    } else {
        properties.Type = d3d12::heapTypeOf(desc.heapType);
    }
    const D3D12_HEAP_FLAGS flags = desc.allowOnlyBuffers ? D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS : D3D12_HEAP_FLAG_NONE;
    HRESULT result = S_OK;
    pool = device->allocator->createPool(properties, flags, desc.minBlockCount, desc.maxBlockCount, &result);
    if (FAILED(result)) {
        reportD3D12Failure("CreatePool", result);
        pool = nullptr;
    }
}

D3D12Pool::~D3D12Pool() {
    if (pool != nullptr) {
        device->allocator->destroyPool(pool);
    }
}

std::unique_ptr<RenderBuffer> D3D12Pool::createBuffer(const RenderBufferDesc& bufferDesc) {
    return std::make_unique<D3D12Buffer>(device, this, bufferDesc);
}

std::unique_ptr<RenderTexture> D3D12Pool::createTexture(const RenderTextureDesc& textureDesc) {
    return std::make_unique<D3D12Texture>(device, this, textureDesc);
}

// ---- Buffers -----------------------------------------------------------------------------

D3D12Buffer::D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDesc& desc)
    : device(device), pool(pool), desc(desc) {
    D3D12_RESOURCE_DESC resourceDesc{};
    resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    resourceDesc.Width = (desc.flags & RenderBufferFlag::CONSTANT) ? roundUp(desc.size, 256) : desc.size;
    resourceDesc.Height = 1;
    resourceDesc.DepthOrArraySize = 1;
    resourceDesc.MipLevels = 1;
    resourceDesc.Format = DXGI_FORMAT_UNKNOWN;
    resourceDesc.SampleDesc = {1, 0};
    resourceDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    if (desc.flags & (RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                      RenderBufferFlag::UNORDERED_ACCESS)) {
        resourceDesc.Flags = D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    }
    resourceStates = d3d12::bufferInitialState(desc.flags, desc.heapType);
    D3D12AllocationRequest request;
    request.heapType = d3d12::heapTypeOf(desc.heapType);
    request.committed = desc.committed;
    request.pool = pool != nullptr ? pool->pool : nullptr;
    const HRESULT result = device->allocator->createResource(request, resourceDesc, resourceStates, nullptr,
                                                             &resource, &allocation);
    if (FAILED(result)) {
        reportD3D12Failure("CreateResource", result);
        resource = nullptr;
    }
}

D3D12Buffer::~D3D12Buffer() {
    releaseCom(resource);
    device->allocator->release(allocation);
}

void* D3D12Buffer::map(uint32_t subresource, const RenderRange* readRange) {
    if (resource == nullptr) {
        return nullptr;
    }
    D3D12_RANGE range{};
    if (readRange != nullptr) {
        range = {SIZE_T(readRange->begin), SIZE_T(readRange->end)};
    }
    void* data = nullptr;
    if (FAILED(resource->Map(subresource, readRange != nullptr ? &range : nullptr, &data))) {
        return nullptr;
    }
    return data;
}

void D3D12Buffer::unmap(uint32_t subresource, const RenderRange* writtenRange) {
    if (resource == nullptr) {
        return;
    }
    D3D12_RANGE range{};
    if (writtenRange != nullptr) {
        range = {SIZE_T(writtenRange->begin), SIZE_T(writtenRange->end)};
    }
    resource->Unmap(subresource, writtenRange != nullptr ? &range : nullptr);
}

std::unique_ptr<RenderBufferFormattedView> D3D12Buffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<D3D12BufferFormattedView>(this, format);
}

void D3D12Buffer::setName(const std::string& name) { setObjectName(resource, name); }

uint64_t D3D12Buffer::getDeviceAddress() const {
    return resource != nullptr ? resource->GetGPUVirtualAddress() : 0;
}

// ---- Textures ----------------------------------------------------------------------------

D3D12Texture::D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDesc& desc)
    : device(device), pool(pool), desc(desc) {
    D3D12_RESOURCE_DESC resourceDesc{};
    switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE1D; break;
    case RenderTextureDimension::TEXTURE_2D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D; break;
    case RenderTextureDimension::TEXTURE_3D: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D; break;
    default: resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_UNKNOWN; break;
    }
    resourceDesc.Width = desc.width;
    resourceDesc.Height = desc.height;
    resourceDesc.DepthOrArraySize =
        UINT16(desc.dimension == RenderTextureDimension::TEXTURE_3D ? desc.depth : desc.arraySize);
    resourceDesc.MipLevels = UINT16(desc.mipLevels);
    resourceDesc.Format = dxgiFormatOf(desc.format);
    resourceDesc.SampleDesc = {desc.multisampling.sampleCount, 0};
    resourceDesc.Layout = desc.textureArrangement == RenderTextureArrangement::ROW_MAJOR
                              ? D3D12_TEXTURE_LAYOUT_ROW_MAJOR
                              : D3D12_TEXTURE_LAYOUT_UNKNOWN;
    resourceDesc.Flags = D3D12_RESOURCE_FLAGS((desc.flags & 3) | ((desc.flags >> 1) & 4));

    D3D12_CLEAR_VALUE clearValue{};
    if (desc.optimizedClearValue != nullptr) {
        clearValue.Format = dxgiFormatOf(desc.optimizedClearValue->format);
        std::memcpy(clearValue.Color, desc.optimizedClearValue->color, sizeof(clearValue.Color));
    }
    D3D12AllocationRequest request;
    request.committed = desc.committed;
    request.pool = pool != nullptr ? pool->pool : nullptr;
    const HRESULT result = device->allocator->createResource(
        request, resourceDesc, D3D12_RESOURCE_STATE_COMMON,
        desc.optimizedClearValue != nullptr ? &clearValue : nullptr, &resource, &allocation);
    if (FAILED(result)) {
        reportD3D12Failure("CreateResource", result);
        resource = nullptr;
    }
}

D3D12Texture::D3D12Texture(D3D12Device* device, const RenderTextureDesc& desc)
    : ownsResource(false), desc(desc) {
    this->device = device;
}

D3D12Texture::~D3D12Texture() {
    if (ownsResource) {
        releaseCom(resource);
        device->allocator->release(allocation);
    }
}

std::unique_ptr<RenderTextureView> D3D12Texture::createTextureView(const RenderTextureViewDesc& viewDesc) {
    return std::make_unique<D3D12TextureView>(this, viewDesc);
}

void D3D12Texture::setName(const std::string& name) { setObjectName(resource, name); }

D3D12TextureView::D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDesc& desc)
    : format(dxgiViewFormatOf(desc.format)), texture(texture), desc(desc), dimension(desc.dimension) {
    mipSlice = desc.mipSlice;
    arrayIndex = desc.arrayIndex;
    mipLevels = d3d12::viewCount(texture->desc.mipLevels, desc.mipSlice, desc.mipLevels);
    arraySize = d3d12::viewCount(texture->desc.arraySize, desc.arrayIndex, desc.arraySize);
    componentMapping = d3d12::componentMappingOf(desc.componentMapping);
}

// ---- Samplers, shaders, acceleration structures -----------------------------------------

D3D12Sampler::D3D12Sampler(D3D12Device* device, const RenderSamplerDesc& desc)
    : samplerDesc(d3d12::samplerDescOf(desc)), device(device), borderColor(desc.borderColor),
      shaderVisibility(desc.shaderVisibility) {}

D3D12Shader::D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
                         RenderShaderFormat format)
    : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
      entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {}

D3D12AccelerationStructure::D3D12AccelerationStructure(D3D12Device* device, const RenderAccelerationStructureDesc& desc)
    : device(device), buffer(static_cast<const D3D12Buffer*>(desc.buffer.ref)), offset(desc.buffer.offset),
      size(desc.size), type(desc.type) {}

uint64_t D3D12AccelerationStructure::address() const {
    return (buffer != nullptr ? buffer->getDeviceAddress() : 0) + offset;
}

// ---- Device operations -------------------------------------------------------------------

std::unique_ptr<RenderPool> D3D12Device::createPool(const RenderPoolDesc& desc) {
    return std::make_unique<D3D12Pool>(this, desc, unifiedMemory);
}

std::unique_ptr<RenderBuffer> D3D12Device::createBuffer(const RenderBufferDesc& desc) {
    D3D12Pool* pool = desc.heapType == RenderHeapType::GPU_UPLOAD ? umaPool.get() : nullptr;
    return std::make_unique<D3D12Buffer>(this, pool, desc);
}

std::unique_ptr<RenderTexture> D3D12Device::createTexture(const RenderTextureDesc& desc) {
    return std::make_unique<D3D12Texture>(this, nullptr, desc);
}

std::unique_ptr<RenderSampler> D3D12Device::createSampler(const RenderSamplerDesc& desc) {
    return std::make_unique<D3D12Sampler>(this, desc);
}

std::unique_ptr<RenderShader> D3D12Device::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                        RenderShaderFormat format) {
    return std::make_unique<D3D12Shader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderAccelerationStructure> D3D12Device::createAccelerationStructure(
    const RenderAccelerationStructureDesc& desc) {
    return std::make_unique<D3D12AccelerationStructure>(this, desc);
}

} // namespace keel
