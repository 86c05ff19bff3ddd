#pragma once
// The free space of one memory block as offset -> size runs, shared by both back ends' allocators.
// Runs never touch: a returned range is merged with the runs on either side.
#include <cstdint>
#include <iterator>
#include <map>

namespace keel {

using FreeRanges = std::map<uint64_t, uint64_t>;

// First fit of `size` bytes at `alignment`; the bytes skipped for alignment stay free. Returns
// false when no run has room.
inline bool takeFreeRange(FreeRanges& ranges, uint64_t size, uint64_t alignment, uint64_t* offset) {
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
        const uint64_t start = (it->first + alignment - 1) / alignment * alignment;
        const uint64_t end = it->first + it->second;
        if (start + size > end) {
            continue;
        }
        const uint64_t rangeStart = it->first;
        ranges.erase(it);
        if (start > rangeStart) {
            ranges[rangeStart] = start - rangeStart;
        }
        if (start + size < end) {
            ranges[start + size] = end - (start + size);
        }
        *offset = start;
        return true;
    }
    return false;
}

inline void returnFreeRange(FreeRanges& ranges, uint64_t offset, uint64_t size) {
    auto next = ranges.upper_bound(offset);
    if (next != ranges.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == offset) {
            offset = previous->first;
            size += previous->second;
            ranges.erase(previous);
        }
    }
    if (next != ranges.end() && offset + size == next->first) {
        size += next->second;
        ranges.erase(next);
    }
    ranges[offset] = size;
}

} // namespace keel
