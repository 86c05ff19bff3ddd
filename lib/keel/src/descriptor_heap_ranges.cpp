#include "keel/descriptor_heap_ranges.hpp"

#include <cstdio>

namespace keel {

DescriptorHeapRanges::DescriptorHeapRanges(uint32_t capacity, const DescriptorHeapHandles* heap)
    : capacity(capacity) {
    if (heap == nullptr) {
        return;
    }
    handles = *heap;
    freeCount = capacity;
    if (capacity > 0) {
        addFreeRange(0, capacity);
    }
}

void DescriptorHeapRanges::addFreeRange(uint32_t first, uint32_t count) {
    auto [range, inserted] = offsetMap.try_emplace(first, FreeRange{count, {}});
    if (!inserted) {
        return;
    }
    // multimap::insert places equal keys after the existing ones, which keeps earliest-recorded
    // runs first among runs of one length.
    range->second.sizeEntry = sizeIndex.insert({count, range});
}

void DescriptorHeapRanges::removeFreeRange(OffsetMap::iterator range) {
    sizeIndex.erase(range->second.sizeEntry);
    offsetMap.erase(range);
}

uint32_t DescriptorHeapRanges::allocate(uint32_t count) {
    std::lock_guard lock(mutex);
    // A zero-length run would alias its neighbour's first slot; no caller asks for one.
    if (count == 0 || freeCount < count) {
        return InvalidSlot;
    }
    auto fit = sizeIndex.lower_bound(count);
    if (fit == sizeIndex.end()) {
        return InvalidSlot;
    }
    OffsetMap::iterator range = fit->second;
    const uint32_t first = range->first;
    const uint32_t length = range->second.count;
    removeFreeRange(range);
    if (length > count) {
        addFreeRange(first + count, length - count);
    }
    freeCount -= count;
    return first;
}

void DescriptorHeapRanges::free(uint32_t first, uint32_t count) {
    std::lock_guard lock(mutex);
    if (count == 0 || uint64_t(first) + count > capacity) {
        std::fprintf(stderr, "Descriptor run %u+%u lies outside the heap; ignored.\n", first, count);
        return;
    }
    auto next = offsetMap.upper_bound(first);
    // A run that overlaps a free range was never handed out (or was released twice): taking it
    // back would corrupt the free count and hand the same slots to two owners.
    if (next != offsetMap.end() && uint64_t(first) + count > next->first) {
        std::fprintf(stderr, "Descriptor run %u+%u was not handed out; ignored.\n", first, count);
        return;
    }
    if (next != offsetMap.begin()) {
        auto previous = std::prev(next);
        if (uint64_t(previous->first) + previous->second.count > first) {
            std::fprintf(stderr, "Descriptor run %u+%u was not handed out; ignored.\n", first, count);
            return;
        }
    }

    freeCount += count;
    if (next != offsetMap.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second.count == first) {
            first = previous->first;
            count += previous->second.count;
            removeFreeRange(previous);
        }
    }
    if (next != offsetMap.end() && first + count == next->first) {
        count += next->second.count;
        removeFreeRange(next);
    }
    addFreeRange(first, count);
}

uint32_t DescriptorHeapRanges::getFreeCount() const {
    std::lock_guard lock(mutex);
    return freeCount;
}

uint32_t DescriptorHeapRanges::getFreeRangeCount() const {
    std::lock_guard lock(mutex);
    return uint32_t(offsetMap.size());
}

} // namespace keel
