#pragma once
// Decisions of the Direct3D 12 back end that depend only on their inputs, kept apart from the
// API calls so that tests can check them against tables.
#include <cstdint>

#include "d3d12_common.hpp"
#include "keel/render_records.hpp"
#include "../table_layout.hpp"

namespace keel::d3d12 {

// Adapter choice while enumerating: the first adapter, one with more dedicated memory than the
// one taken so far, or one whose name equals the preferred name (which also ends enumeration).
bool takesAdapter(bool anyTaken, uint64_t memory, uint64_t takenMemory, bool nameMatches);

// Resource state a buffer barrier moves to, from the buffer's RenderBufferFlag bits.
D3D12_RESOURCE_STATES bufferBarrierState(uint32_t stages, uint32_t bufferFlags, uint32_t accessBits);
// Resource state a texture barrier moves to, from the texture's RenderTextureFlag bits.
D3D12_RESOURCE_STATES textureBarrierState(uint32_t stages, uint32_t textureFlags, RenderTextureLayout layout);

// Initial state of a buffer made on the given heap.
D3D12_RESOURCE_STATES bufferInitialState(uint32_t bufferFlags, RenderHeapType heapType);
D3D12_HEAP_TYPE heapTypeOf(RenderHeapType heapType);

// D3D12_SHADER_COMPONENT_MAPPING encoding of a view's swizzle.
uint32_t componentMappingOf(const RenderComponentMapping& mapping);

D3D12_SAMPLER_DESC samplerDescOf(const RenderSamplerDesc& desc);

// Levels or layers a view covers: no more than remain after its first one.
uint32_t viewCount(uint32_t textureCount, uint32_t first, uint32_t requested);

// 32-bit values of a push-constant range or write: bytes divided by 4, rounded up.
inline uint32_t dwordsOf(uint32_t bytes) { return (bytes + 3) / 4; }

// Timestamp ticks to nanoseconds: ticks / frequency first, then scaled, truncated.
uint64_t ticksToNanoseconds(uint64_t ticks, uint64_t frequency);

// Sync interval and present flags of a present.
struct PresentParameters {
    UINT syncInterval = 0;
    UINT flags = 0;
};
PresentParameters presentParametersOf(bool vsyncEnabled, bool presentWaitEnabled, bool tearingAllowed);

// Placed footprint of a buffer side of a texture copy; block-compressed formats count blocks.
D3D12_PLACED_SUBRESOURCE_FOOTPRINT placedFootprintOf(RenderFormat format, uint32_t width, uint32_t height,
                                                     uint32_t depth, uint32_t rowWidth, uint64_t offset);


} // namespace keel::d3d12
