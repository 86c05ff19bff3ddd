#pragma once
// Rounding that both back ends share, and where each group of a shader binding table lies.
#include <cstdint>
#include <utility>

#include "keel/render_records.hpp"

namespace keel {

inline uint64_t roundUp(uint64_t value, uint64_t alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// Where each group of a shader binding table lies, and the table's whole size.
struct RenderShaderBindingTableLayout {
    RenderShaderBindingGroupsInfo groups;
    uint64_t tableSize = 0;
};

// Ray generation, miss, hit and callable groups one after another, `stride` bytes per record;
// the table is rounded up to 256 bytes. Empty groups get zeros.
inline RenderShaderBindingTableLayout bindingTableLayout(uint32_t stride, uint32_t rayGenCount, uint32_t missCount,
                                                         uint32_t hitGroupCount, uint32_t callableCount) {
    RenderShaderBindingTableLayout layout;
    uint64_t total = 0;
    const std::pair<uint32_t, RenderShaderBindingGroupInfo*> groups[] = {{rayGenCount, &layout.groups.rayGen},
                                                                         {missCount, &layout.groups.miss},
                                                                         {hitGroupCount, &layout.groups.hitGroup},
                                                                         {callableCount, &layout.groups.callable}};
    for (const auto& [count, info] : groups) {
        *info = {};
        if (count == 0) {
            continue;
        }
        info->offset = total;
        info->stride = stride;
        info->size = uint64_t(stride) * count;
        total += info->size;
    }
    layout.tableSize = roundUp(total, 256);
    return layout;
}

} // namespace keel
