#include "d3d12_memory.hpp"

#include "../free_ranges.hpp"

#include <algorithm>

#include "d3d12_rules.hpp"

namespace keel {

struct D3D12MemoryPool {
    D3D12_HEAP_PROPERTIES properties{};
    D3D12_HEAP_FLAGS flags = D3D12_HEAP_FLAG_NONE;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    uint32_t blockCount = 0;
};

struct D3D12MemoryBlock {
    ID3D12Heap* heap = nullptr;
    D3D12MemoryPool* pool = nullptr;
    D3D12_HEAP_PROPERTIES properties{};
    D3D12_HEAP_FLAGS flags = D3D12_HEAP_FLAG_NONE;
    FreeRanges freeRanges;  // offset -> size; neighbours are merged
    uint64_t used = 0;
};

namespace {

bool sameProperties(const D3D12_HEAP_PROPERTIES& a, const D3D12_HEAP_PROPERTIES& b) {
    return a.Type == b.Type && a.CPUPageProperty == b.CPUPageProperty &&
           a.MemoryPoolPreference == b.MemoryPoolPreference;
}

// Resource heap tier 1 keeps buffers, render or depth targets and other textures apart.
D3D12_HEAP_FLAGS categoryOf(const D3D12_RESOURCE_DESC& desc) {
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
        return D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS;
    }
    if (desc.Flags & (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL)) {
        return D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES;
    }
    return D3D12_HEAP_FLAG_ALLOW_ONLY_NON_RT_DS_TEXTURES;
}

// Aligned first fit; the block counts the bytes it hands out.
bool takeRange(D3D12MemoryBlock& block, uint64_t size, uint64_t alignment, uint64_t* offset) {
    if (!takeFreeRange(block.freeRanges, size, alignment, offset)) {
        return false;
    }
    block.used += size;
    return true;
}

void returnRange(D3D12MemoryBlock& block, uint64_t offset, uint64_t size) {
    block.used -= size;
    returnFreeRange(block.freeRanges, offset, size);
}

} // namespace

D3D12MemoryAllocator::D3D12MemoryAllocator(ID3D12Device* device) : device(device) {}

D3D12MemoryAllocator::~D3D12MemoryAllocator() {
    for (auto& block : blocks) {
        releaseCom(block->heap);
    }
}

HRESULT D3D12MemoryAllocator::newBlock(D3D12MemoryPool* pool, const D3D12_HEAP_PROPERTIES& properties,
                                       D3D12_HEAP_FLAGS flags, D3D12MemoryBlock** block) {
    if (pool != nullptr && pool->maxBlockCount != 0 && pool->blockCount >= pool->maxBlockCount) {
        return E_OUTOFMEMORY;
    }
    D3D12_HEAP_DESC heapDesc{};
    heapDesc.SizeInBytes = BlockSize;
    heapDesc.Properties = properties;
    heapDesc.Alignment = D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;
    heapDesc.Flags = flags;
    auto created = std::make_unique<D3D12MemoryBlock>();
    const HRESULT result = device->CreateHeap(&heapDesc, IID_PPV_ARGS(&created->heap));
    if (FAILED(result)) {
        return result;
    }
    created->pool = pool;
    created->properties = properties;
    created->flags = flags;
    created->freeRanges[0] = BlockSize;
    if (pool != nullptr) {
        pool->blockCount++;
    }
    *block = created.get();
    blocks.push_back(std::move(created));
    return S_OK;
}

HRESULT D3D12MemoryAllocator::place(D3D12MemoryPool* pool, const D3D12_HEAP_PROPERTIES& properties,
                                    D3D12_HEAP_FLAGS flags, const D3D12_RESOURCE_ALLOCATION_INFO& info,
                                    D3D12Allocation* allocation) {
    std::lock_guard lock(mutex);
    uint64_t offset = 0;
    for (auto& block : blocks) {
        if (block->pool == pool && block->flags == flags && sameProperties(block->properties, properties) &&
            takeRange(*block, info.SizeInBytes, info.Alignment, &offset)) {
            *allocation = {block.get(), offset, info.SizeInBytes};
            return S_OK;
        }
    }
    D3D12MemoryBlock* block = nullptr;
    const HRESULT result = newBlock(pool, properties, flags, &block);
    if (FAILED(result)) {
        return result;
    }
    takeRange(*block, info.SizeInBytes, info.Alignment, &offset);
    *allocation = {block, offset, info.SizeInBytes};
    return S_OK;
}

HRESULT D3D12MemoryAllocator::createResource(const D3D12AllocationRequest& request, const D3D12_RESOURCE_DESC& desc,
                                             D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* clearValue,
                                             ID3D12Resource** resource, D3D12Allocation* allocation) {
    *allocation = {};
    D3D12_HEAP_PROPERTIES properties{};
    D3D12_HEAP_FLAGS poolFlags = D3D12_HEAP_FLAG_NONE;
    if (request.pool != nullptr) {
        properties = request.pool->properties;
        poolFlags = request.pool->flags;
    } else {
        properties.Type = request.heapType;
    }
    D3D12_RESOURCE_ALLOCATION_INFO info{};
    device->GetResourceAllocationInfo(&info, 0, 1, &desc);
    const bool multisampled = desc.SampleDesc.Count > 1;
    const bool placeable = !request.committed && !multisampled && info.SizeInBytes != UINT64_MAX &&
                           info.SizeInBytes <= BlockSize / 2 && info.Alignment <= BlockSize;
    if (!placeable) {
        return device->CreateCommittedResource(&properties, poolFlags, &desc, initialState, clearValue,
                                               IID_PPV_ARGS(resource));
    }
    HRESULT result = place(request.pool, properties, poolFlags | categoryOf(desc), info, allocation);
    if (FAILED(result)) {
        return result;
    }
    result = device->CreatePlacedResource(allocation->block->heap, allocation->offset, &desc, initialState,
                                          clearValue, IID_PPV_ARGS(resource));
    if (FAILED(result)) {
        release(*allocation);
    }
    return result;
}

void D3D12MemoryAllocator::release(D3D12Allocation& allocation) {
    if (allocation.block == nullptr) {
        return;
    }
    std::lock_guard lock(mutex);
    D3D12MemoryBlock* block = allocation.block;
    returnRange(*block, allocation.offset, allocation.size);
    allocation = {};
    // Empty blocks go at once, except the ones a pool keeps as its minimum.
    const bool keptByPool = block->pool != nullptr && block->pool->blockCount <= block->pool->minBlockCount;
    if (block->used == 0 && !keptByPool) {
        if (block->pool != nullptr) {
            block->pool->blockCount--;
        }
        releaseCom(block->heap);
        blocks.erase(std::find_if(blocks.begin(), blocks.end(), [&](auto& b) { return b.get() == block; }));
    }
}

D3D12MemoryPool* D3D12MemoryAllocator::createPool(const D3D12_HEAP_PROPERTIES& properties, D3D12_HEAP_FLAGS flags,
                                                  uint32_t minBlockCount, uint32_t maxBlockCount, HRESULT* result) {
    auto pool = std::make_unique<D3D12MemoryPool>();
    pool->properties = properties;
    pool->flags = flags;
    pool->minBlockCount = minBlockCount;
    pool->maxBlockCount = maxBlockCount;
    *result = S_OK;
    std::lock_guard lock(mutex);
    pools.push_back(std::move(pool));
    return pools.back().get();
}

void D3D12MemoryAllocator::destroyPool(D3D12MemoryPool* pool) {
    std::lock_guard lock(mutex);
    // Resources placed in the pool are gone by now (pools outlive what they hold).
    for (auto it = blocks.begin(); it != blocks.end();) {
        if ((*it)->pool == pool) {
            releaseCom((*it)->heap);
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
    pools.erase(std::find_if(pools.begin(), pools.end(), [&](auto& p) { return p.get() == pool; }));
}

size_t D3D12MemoryAllocator::blockCount() const {
    std::lock_guard lock(mutex);
    return blocks.size();
}

} // namespace keel
