#pragma once
// Hands out contiguous runs of slots from one fixed-size descriptor heap (Direct3D 12 keeps
// every descriptor in four such heaps). Best fit by run length, earliest-recorded run first
// among equals; released runs merge with free neighbours, so free runs never touch.
// Thread-safe: allocate and free may come from any thread. Handle arithmetic needs no lock.
#include <cstdint>
#include <map>
#include <mutex>

namespace keel {

// Where the heap's handles start; supplied by the back end once its heap exists.
struct DescriptorHeapHandles {
    uint64_t cpuStart = 0;
    uint64_t gpuStart = 0;  // 0 for heaps that shaders cannot see
    uint32_t increment = 0;
};

class DescriptorHeapRanges {
public:
    static constexpr uint32_t InvalidSlot = 0xFFFFFFFFu;

    // A null heap means heap creation failed: nothing is free and every allocation fails.
    DescriptorHeapRanges(uint32_t capacity, const DescriptorHeapHandles* heap);

    uint32_t allocate(uint32_t count);
    void free(uint32_t first, uint32_t count);

    uint64_t cpuHandleAt(uint32_t slot) const { return handles.cpuStart + uint64_t(slot) * handles.increment; }
    uint64_t gpuHandleAt(uint32_t slot) const { return handles.gpuStart + uint64_t(slot) * handles.increment; }

    uint32_t getCapacity() const { return capacity; }
    uint32_t getFreeCount() const;
    uint32_t getFreeRangeCount() const;

private:
    struct FreeRange;
    using OffsetMap = std::map<uint32_t, FreeRange>;
    using SizeIndex = std::multimap<uint32_t, OffsetMap::iterator>;
    struct FreeRange {
        uint32_t count;
        SizeIndex::iterator sizeEntry;
    };

    void addFreeRange(uint32_t first, uint32_t count);
    void removeFreeRange(OffsetMap::iterator range);

    uint32_t capacity;
    uint32_t freeCount = 0;
    DescriptorHeapHandles handles;
    OffsetMap offsetMap;
    SizeIndex sizeIndex;
    mutable std::mutex mutex;
};

} // namespace keel
