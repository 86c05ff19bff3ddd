#include "d3d12_rules.hpp"

#include <algorithm>

#include "keel/render_format.hpp"

namespace keel::d3d12 {

bool takesAdapter(bool anyTaken, uint64_t memory, uint64_t takenMemory, bool nameMatches) {
    return !anyTaken || memory > takenMemory || nameMatches;
}

D3D12_RESOURCE_STATES bufferBarrierState(uint32_t stages, uint32_t bufferFlags, uint32_t accessBits) {
    const bool read = (accessBits & RenderBufferAccess::READ) != 0;
    const bool write = (accessBits & RenderBufferAccess::WRITE) != 0;
    if (bufferFlags & RenderBufferFlag::ACCELERATION_STRUCTURE) {
        return D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;
    }
    if (stages == RenderBarrierStage::COPY && write) return D3D12_RESOURCE_STATE_COPY_DEST;
    if (stages == RenderBarrierStage::COPY && read) return D3D12_RESOURCE_STATE_COPY_SOURCE;
    if ((bufferFlags & RenderBufferFlag::UNORDERED_ACCESS) && write) return D3D12_RESOURCE_STATE_UNORDERED_ACCESS;
    if (stages == RenderBarrierStage::GRAPHICS_AND_COMPUTE && read) return D3D12_RESOURCE_STATE_ALL_SHADER_RESOURCE;
    if (stages == RenderBarrierStage::GRAPHICS && read) {
        if (bufferFlags & (RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT)) {
            return D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
        }
        if (bufferFlags & RenderBufferFlag::INDEX) return D3D12_RESOURCE_STATE_INDEX_BUFFER;
        return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    }
    return D3D12_RESOURCE_STATE_COMMON;
}

D3D12_RESOURCE_STATES textureBarrierState(uint32_t stages, uint32_t textureFlags, RenderTextureLayout layout) {
    switch (layout) {
    case RenderTextureLayout::GENERAL:
        return (textureFlags & RenderTextureFlag::UNORDERED_ACCESS) ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS
                                                                    : D3D12_RESOURCE_STATE_COMMON;
    case RenderTextureLayout::SHADER_READ:
        if (stages == RenderBarrierStage::GRAPHICS) return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        if (stages == RenderBarrierStage::COMPUTE) return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
        return D3D12_RESOURCE_STATE_ALL_SHADER_RESOURCE;
    case RenderTextureLayout::COLOR_WRITE: return D3D12_RESOURCE_STATE_RENDER_TARGET;
    case RenderTextureLayout::DEPTH_WRITE: return D3D12_RESOURCE_STATE_DEPTH_WRITE;
    case RenderTextureLayout::DEPTH_READ:
        return D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_ALL_SHADER_RESOURCE;
    case RenderTextureLayout::COPY_SOURCE: return D3D12_RESOURCE_STATE_COPY_SOURCE;
    case RenderTextureLayout::COPY_DEST: return D3D12_RESOURCE_STATE_COPY_DEST;
    case RenderTextureLayout::RESOLVE_SOURCE: return D3D12_RESOURCE_STATE_RESOLVE_SOURCE;
    case RenderTextureLayout::RESOLVE_DEST: return D3D12_RESOURCE_STATE_RESOLVE_DEST;
    default: return D3D12_RESOURCE_STATE_COMMON;
    }
}

D3D12_RESOURCE_STATES bufferInitialState(uint32_t bufferFlags, RenderHeapType heapType) {
    D3D12_RESOURCE_STATES state = (bufferFlags & RenderBufferFlag::ACCELERATION_STRUCTURE)
                                      ? D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE
                                      : D3D12_RESOURCE_STATE_COMMON;
    if (heapType == RenderHeapType::UPLOAD) state |= D3D12_RESOURCE_STATE_GENERIC_READ;
    if (heapType == RenderHeapType::READBACK) state |= D3D12_RESOURCE_STATE_COPY_DEST;
    return state;
}

D3D12_HEAP_TYPE heapTypeOf(RenderHeapType heapType) {
    switch (heapType) {
    case RenderHeapType::UPLOAD: return D3D12_HEAP_TYPE_UPLOAD;
    case RenderHeapType::READBACK: return D3D12_HEAP_TYPE_READBACK;
    case RenderHeapType::GPU_UPLOAD: return D3D12_HEAP_TYPE(5);  // D3D12_HEAP_TYPE_GPU_UPLOAD
    default: return D3D12_HEAP_TYPE_DEFAULT;
    }
}

uint32_t componentMappingOf(const RenderComponentMapping& mapping) {
    const RenderSwizzle swizzles[4] = {mapping.r, mapping.g, mapping.b, mapping.a};
    uint32_t encoded = 1u << 12;  // D3D12_SHADER_COMPONENT_MAPPING_ALWAYS_SET_BIT_AVOIDING_ZEROMEM_MISTAKES
    for (uint32_t i = 0; i < 4; i++) {
        uint32_t component = i;
        switch (swizzles[i]) {
        case RenderSwizzle::ZERO: component = D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0; break;
        case RenderSwizzle::ONE: component = D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1; break;
        case RenderSwizzle::R: component = 0; break;
        case RenderSwizzle::G: component = 1; break;
        case RenderSwizzle::B: component = 2; break;
        case RenderSwizzle::A: component = 3; break;
        default: break;
        }
        encoded |= component << (3 * i);
    }
    return encoded;
}

D3D12_SAMPLER_DESC samplerDescOf(const RenderSamplerDesc& desc) {
    D3D12_SAMPLER_DESC sampler{};
    if (desc.anisotropyEnabled) {
        sampler.Filter = desc.comparisonEnabled ? D3D12_FILTER_COMPARISON_ANISOTROPIC : D3D12_FILTER_ANISOTROPIC;
    } else {
        uint32_t filter = 0;
        if (desc.minFilter == RenderFilter::LINEAR) filter |= 0x10;
        if (desc.magFilter == RenderFilter::LINEAR) filter |= 0x4;
        if (desc.mipmapMode == RenderMipmapMode::LINEAR) filter |= 0x1;
        if (desc.comparisonEnabled) filter |= 0x80;
        sampler.Filter = D3D12_FILTER(filter);
    }
    auto address = [](RenderTextureAddressMode mode) {
        const uint32_t value = uint32_t(mode);
        return value >= 2 && value <= 5 ? D3D12_TEXTURE_ADDRESS_MODE(value) : D3D12_TEXTURE_ADDRESS_MODE_WRAP;
    };
    sampler.AddressU = address(desc.addressU);
    sampler.AddressV = address(desc.addressV);
    sampler.AddressW = address(desc.addressW);
    sampler.MipLODBias = desc.mipLODBias;
    sampler.MaxAnisotropy = desc.anisotropyEnabled ? desc.maxAnisotropy : 1;
    const uint32_t comparison = uint32_t(desc.comparisonFunc);
    sampler.ComparisonFunc = desc.comparisonEnabled && comparison >= 2 && comparison <= 8
                                 ? D3D12_COMPARISON_FUNC(comparison)
                                 : D3D12_COMPARISON_FUNC_NEVER;
    const float one = desc.borderColor == RenderBorderColor::OPAQUE_WHITE ? 1.0f : 0.0f;
    const bool opaque = desc.borderColor == RenderBorderColor::OPAQUE_WHITE ||
                        desc.borderColor == RenderBorderColor::OPAQUE_BLACK;
    sampler.BorderColor[0] = sampler.BorderColor[1] = sampler.BorderColor[2] = one;
    sampler.BorderColor[3] = opaque ? 1.0f : 0.0f;
    sampler.MinLOD = desc.minLOD;
    sampler.MaxLOD = desc.maxLOD;
    return sampler;
}

uint32_t viewCount(uint32_t textureCount, uint32_t first, uint32_t requested) {
    const uint32_t remaining = first < textureCount ? textureCount - first : 0;
    return std::min(remaining, requested);
}

uint64_t ticksToNanoseconds(uint64_t ticks, uint64_t frequency) {
    return uint64_t(double(ticks) / double(frequency) * 1000000000.0);
}

PresentParameters presentParametersOf(bool vsyncEnabled, bool presentWaitEnabled, bool tearingAllowed) {
    PresentParameters parameters;
    parameters.syncInterval = vsyncEnabled && !presentWaitEnabled ? 1 : 0;
    parameters.flags = !vsyncEnabled && tearingAllowed ? DXGI_PRESENT_ALLOW_TEARING : 0;
    return parameters;
}

D3D12_PLACED_SUBRESOURCE_FOOTPRINT placedFootprintOf(RenderFormat format, uint32_t width, uint32_t height,
                                                     uint32_t depth, uint32_t rowWidth, uint64_t offset) {
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT placed{};
    placed.Offset = offset;
    placed.Footprint.Format = dxgiFormatOf(format);
    placed.Footprint.Depth = depth;
    const uint32_t bytes = RenderFormatSize(format);
    if (RenderFormatIsBlockCompressed(format)) {
        placed.Footprint.Width = uint32_t(roundUp(width, 4));
        placed.Footprint.Height = uint32_t(roundUp(height, 4));
        placed.Footprint.RowPitch = bytes * ((rowWidth + 3) / 4);
    } else {
        placed.Footprint.Width = width;
        placed.Footprint.Height = height;
        placed.Footprint.RowPitch = bytes * rowWidth;
    }
    return placed;
}

} // namespace keel::d3d12
