#pragma once
// GPU memory of the Direct3D 12 back end: resources placed in a few large heaps per heap kind,
// so that thousands of small buffers do not each cost a heap of their own. Committed requests,
// multisampled textures and resources larger than half a block get a committed resource.
// Thread-safe: one mutex guards every block list.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "d3d12_common.hpp"

namespace keel {

struct D3D12MemoryBlock;
struct D3D12MemoryPool;

struct D3D12AllocationRequest {
    D3D12_HEAP_TYPE heapType = D3D12_HEAP_TYPE_DEFAULT;
    bool committed = false;
    D3D12MemoryPool* pool = nullptr;  // places the resource in the pool's blocks
};

struct D3D12Allocation {
    D3D12MemoryBlock* block = nullptr;  // null for committed resources
    uint64_t offset = 0;
    uint64_t size = 0;
};

class D3D12MemoryAllocator {
public:
    static constexpr uint64_t BlockSize = 64ull << 20;

    explicit D3D12MemoryAllocator(ID3D12Device* device);
    ~D3D12MemoryAllocator();

    HRESULT createResource(const D3D12AllocationRequest& request, const D3D12_RESOURCE_DESC& desc,
                           D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* clearValue,
                           ID3D12Resource** resource, D3D12Allocation* allocation);
    // Returns the allocation's range to its block; the resource is released by its owner first.
    void release(D3D12Allocation& allocation);

    // A pool's heaps have these properties and flags; maxBlockCount 0 means no limit.
    D3D12MemoryPool* createPool(const D3D12_HEAP_PROPERTIES& properties, D3D12_HEAP_FLAGS flags,
                                uint32_t minBlockCount, uint32_t maxBlockCount, HRESULT* result);
    void destroyPool(D3D12MemoryPool* pool);

    // Heaps currently alive, for tests and diagnostics.
    size_t blockCount() const;

private:
    HRESULT place(D3D12MemoryPool* pool, const D3D12_HEAP_PROPERTIES& properties, D3D12_HEAP_FLAGS flags,
                  const D3D12_RESOURCE_ALLOCATION_INFO& info, D3D12Allocation* allocation);
    HRESULT newBlock(D3D12MemoryPool* pool, const D3D12_HEAP_PROPERTIES& properties, D3D12_HEAP_FLAGS flags,
                     D3D12MemoryBlock** block);

    ID3D12Device* device;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<D3D12MemoryBlock>> blocks;
    std::vector<std::unique_ptr<D3D12MemoryPool>> pools;
};

} // namespace keel
