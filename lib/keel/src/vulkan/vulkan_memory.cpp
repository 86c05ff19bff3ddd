#include "vulkan_memory.hpp"

#include "../free_ranges.hpp"
#include "../table_layout.hpp"

#include <algorithm>
#include <bit>

namespace keel {

struct MemoryBlock {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    uint32_t memoryType = 0;
    bool dedicated = false;
    MemoryPoolState* pool = nullptr;
    FreeRanges freeRanges;  // offset -> size, never touching
    uint32_t liveAllocations = 0;
    // Vulkan leaves binding and mapping one VkDeviceMemory to the host to serialise: binds,
    // map and unmap of this block hold this lock (and it guards mapped and mapCount), so an
    // upload worker mapping one buffer never overlaps another thread binding a neighbour.
    std::mutex hostAccess;
    void* mapped = nullptr;
    uint32_t mapCount = 0;
};

struct MemoryPoolState {
    uint32_t memoryType = 0;
    uint32_t maxBlockCount = 0;
    std::vector<MemoryBlock*> blocks;
};

MemoryAllocator::MemoryAllocator(VkPhysicalDevice physicalDevice, VkDevice device, bool bufferDeviceAddress)
    : device(device), deviceAddress(bufferDeviceAddress) {
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &properties);
    VkPhysicalDeviceProperties deviceProperties;
    vkGetPhysicalDeviceProperties(physicalDevice, &deviceProperties);
    // Buffers and optimal images may share a block; aligning every allocation to the
    // granularity keeps them on separate pages without tracking resource kinds.
    granularity = std::max<VkDeviceSize>(1, deviceProperties.limits.bufferImageGranularity);
    atomSize = std::max<VkDeviceSize>(1, deviceProperties.limits.nonCoherentAtomSize);
}

MemoryAllocator::~MemoryAllocator() {
    for (auto& block : blocks) {
        if (block->mapped != nullptr) {
            vkUnmapMemory(device, block->memory);
        }
        vkFreeMemory(device, block->memory, nullptr);
    }
}

VkResult chooseMemoryType(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                          const MemoryRequest& request, uint32_t* typeIndex) {
    VkMemoryPropertyFlags required = request.required;
    VkMemoryPropertyFlags preferred = request.preferred;
    VkMemoryPropertyFlags avoided = 0;
    switch (request.hostAccess) {
    case HostAccess::SequentialWrite:
        required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        preferred |= VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        avoided |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        break;
    case HostAccess::Random:
        required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        break;
    case HostAccess::None:
        avoided |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    }
    // Host-written memory on a discrete adapter lives in system memory unless device-local
    // host-visible memory is asked for.
    if (request.hostAccess != HostAccess::None && !(required & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)) {
        avoided |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT & ~preferred;
    }
    int bestCost = 1 << 30;
    uint32_t best = UINT32_MAX;
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        if (!(typeBits & (1u << i))) continue;
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & required) != required) continue;
        const int cost = std::popcount(preferred & ~flags) * 2 + std::popcount(flags & avoided);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    if (best == UINT32_MAX) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    *typeIndex = best;
    return VK_SUCCESS;
}

VkResult MemoryAllocator::findMemoryTypeIndex(uint32_t typeBits, const MemoryRequest& request,
                                              uint32_t* typeIndex) const {
    return chooseMemoryType(properties, typeBits, request, typeIndex);
}

VkDeviceSize MemoryAllocator::blockSizeFor(uint32_t memoryType) const {
    const VkDeviceSize heapSize = properties.memoryHeaps[properties.memoryTypes[memoryType].heapIndex].size;
    const VkDeviceSize preferred = VkDeviceSize(64) << 20;
    return heapSize >= (VkDeviceSize(1) << 30) ? preferred : std::max<VkDeviceSize>(heapSize / 8, 1 << 20);
}

VkResult MemoryAllocator::newBlock(uint32_t memoryType, VkDeviceSize size, bool dedicated, MemoryPoolState* pool,
                                   MemoryBlock** out) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = memoryType;
    VkMemoryAllocateFlagsInfo flags{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO};
    if (deviceAddress) {
        flags.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        info.pNext = &flags;
    }
    auto block = std::make_unique<MemoryBlock>();
    VkResult result = vkAllocateMemory(device, &info, nullptr, &block->memory);
    if (result != VK_SUCCESS) {
        return result;
    }
    block->size = size;
    block->memoryType = memoryType;
    block->dedicated = dedicated;
    block->pool = pool;
    block->freeRanges[0] = size;
    *out = block.get();
    if (pool != nullptr) {
        pool->blocks.push_back(block.get());
    }
    blocks.push_back(std::move(block));
    return VK_SUCCESS;
}

void MemoryAllocator::destroyBlock(MemoryBlock* block) {
    if (block->mapped != nullptr) {
        vkUnmapMemory(device, block->memory);
    }
    vkFreeMemory(device, block->memory, nullptr);
    if (block->pool != nullptr) {
        std::erase(block->pool->blocks, block);
    }
    std::erase_if(blocks, [block](const std::unique_ptr<MemoryBlock>& b) { return b.get() == block; });
}

VkResult MemoryAllocator::allocate(const VkMemoryRequirements& requirements, const MemoryRequest& request,
                                   MemoryAllocation* allocation) {
    uint32_t memoryType = 0;
    if (request.pool != nullptr) {
        memoryType = request.pool->memoryType;
        if (!(requirements.memoryTypeBits & (1u << memoryType))) {
            return VK_ERROR_FEATURE_NOT_PRESENT;
        }
    } else {
        VkResult result = findMemoryTypeIndex(requirements.memoryTypeBits, request, &memoryType);
        if (result != VK_SUCCESS) {
            return result;
        }
    }
    const bool hostVisible = properties.memoryTypes[memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    VkDeviceSize alignment = std::max(requirements.alignment, granularity);
    if (hostVisible) {
        alignment = std::max(alignment, atomSize);
    }
    const VkDeviceSize size = roundUp(requirements.size, alignment);
    const VkDeviceSize blockSize = blockSizeFor(memoryType);

    std::lock_guard lock(mutex);
    MemoryBlock* block = nullptr;
    VkDeviceSize offset = 0;
    if (request.dedicated || (request.pool == nullptr && size > blockSize / 2)) {
        VkResult result = newBlock(memoryType, size, true, nullptr, &block);
        if (result != VK_SUCCESS) {
            return result;
        }
        takeFreeRange(block->freeRanges, size, alignment, &offset);
    } else {
        for (auto& candidate : blocks) {
            if (candidate->dedicated || candidate->pool != request.pool || candidate->memoryType != memoryType) {
                continue;
            }
            if (takeFreeRange(candidate->freeRanges, size, alignment, &offset)) {
                block = candidate.get();
                break;
            }
        }
        if (block == nullptr) {
            if (request.pool != nullptr && request.pool->maxBlockCount != 0 &&
                request.pool->blocks.size() >= request.pool->maxBlockCount) {
                return VK_ERROR_OUT_OF_DEVICE_MEMORY;
            }
            VkResult result = newBlock(memoryType, std::max(blockSize, size), false, request.pool, &block);
            if (result != VK_SUCCESS) {
                return result;
            }
            takeFreeRange(block->freeRanges, size, alignment, &offset);
        }
    }
    block->liveAllocations++;
    *allocation = {block, block->memory, offset, size, memoryType};
    return VK_SUCCESS;
}

void MemoryAllocator::release(MemoryAllocation& allocation) {
    if (allocation.block == nullptr) {
        return;
    }
    std::lock_guard lock(mutex);
    MemoryBlock* block = allocation.block;
    returnFreeRange(block->freeRanges, allocation.offset, allocation.size);
    block->liveAllocations--;
    // Shared blocks stay for reuse; a dedicated block is the allocation itself.
    if (block->dedicated && block->liveAllocations == 0) {
        destroyBlock(block);
    }
    allocation = {};
}

VkResult MemoryAllocator::createBuffer(const VkBufferCreateInfo& info, const MemoryRequest& request,
                                       VkDeviceSize minAlignment, VkBuffer* buffer, MemoryAllocation* allocation) {
    *buffer = VK_NULL_HANDLE;
    VkResult result = vkCreateBuffer(device, &info, nullptr, buffer);
    if (result != VK_SUCCESS) {
        *buffer = VK_NULL_HANDLE;
        return result;
    }
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, *buffer, &requirements);
    requirements.alignment = std::max(requirements.alignment, std::max<VkDeviceSize>(minAlignment, 1));
    result = allocate(requirements, request, allocation);
    if (result == VK_SUCCESS) {
        std::lock_guard hold(allocation->block->hostAccess);
        result = vkBindBufferMemory(device, *buffer, allocation->memory, allocation->offset);
    }
    if (result != VK_SUCCESS) {
        release(*allocation);
        vkDestroyBuffer(device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
    }
    return result;
}

void MemoryAllocator::destroyBuffer(VkBuffer buffer, MemoryAllocation& allocation) {
    if (buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(device, buffer, nullptr);
    }
    release(allocation);
}

VkResult MemoryAllocator::createImage(const VkImageCreateInfo& info, const MemoryRequest& request, VkImage* image,
                                      MemoryAllocation* allocation) {
    *image = VK_NULL_HANDLE;
    VkResult result = vkCreateImage(device, &info, nullptr, image);
    if (result != VK_SUCCESS) {
        *image = VK_NULL_HANDLE;
        return result;
    }
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, *image, &requirements);
    result = allocate(requirements, request, allocation);
    if (result == VK_SUCCESS) {
        std::lock_guard hold(allocation->block->hostAccess);
        result = vkBindImageMemory(device, *image, allocation->memory, allocation->offset);
    }
    if (result != VK_SUCCESS) {
        release(*allocation);
        vkDestroyImage(device, *image, nullptr);
        *image = VK_NULL_HANDLE;
    }
    return result;
}

void MemoryAllocator::destroyImage(VkImage image, MemoryAllocation& allocation) {
    if (image != VK_NULL_HANDLE) {
        vkDestroyImage(device, image, nullptr);
    }
    release(allocation);
}

VkResult MemoryAllocator::map(const MemoryAllocation& allocation, void** data) {
    *data = nullptr;
    if (allocation.block == nullptr) {
        return VK_ERROR_MEMORY_MAP_FAILED;
    }
    MemoryBlock* block = allocation.block;
    const VkMemoryPropertyFlags flags = properties.memoryTypes[block->memoryType].propertyFlags;
    if (!(flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) {
        return VK_ERROR_MEMORY_MAP_FAILED;
    }
    std::lock_guard hold(block->hostAccess);
    // The whole block is mapped once and shared by every allocation in it: Vulkan allows one
    // mapping per VkDeviceMemory at a time.
    if (block->mapCount == 0) {
        VkResult result = vkMapMemory(device, block->memory, 0, VK_WHOLE_SIZE, 0, &block->mapped);
        if (result != VK_SUCCESS) {
            block->mapped = nullptr;
            return result;
        }
    }
    block->mapCount++;
    if (!(flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT)) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, block->memory, allocation.offset,
                                  allocation.size};
        vkInvalidateMappedMemoryRanges(device, 1, &range);
    }
    *data = static_cast<uint8_t*>(block->mapped) + allocation.offset;
    return VK_SUCCESS;
}

void MemoryAllocator::unmap(const MemoryAllocation& allocation) {
    if (allocation.block == nullptr) {
        return;
    }
    MemoryBlock* block = allocation.block;
    std::lock_guard hold(block->hostAccess);
    if (block->mapCount == 0) {
        return;
    }
    const VkMemoryPropertyFlags flags = properties.memoryTypes[block->memoryType].propertyFlags;
    if (!(flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT)) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, block->memory, allocation.offset,
                                  allocation.size};
        vkFlushMappedMemoryRanges(device, 1, &range);
    }
    if (--block->mapCount == 0) {
        vkUnmapMemory(device, block->memory);
        block->mapped = nullptr;
    }
}

MemoryPoolState* MemoryAllocator::createPool(uint32_t memoryType, uint32_t minBlockCount, uint32_t maxBlockCount,
                                             VkResult* result) {
    std::lock_guard lock(mutex);
    auto pool = std::make_unique<MemoryPoolState>();
    pool->memoryType = memoryType;
    pool->maxBlockCount = maxBlockCount;
    *result = VK_SUCCESS;
    for (uint32_t i = 0; i < minBlockCount; i++) {
        MemoryBlock* block = nullptr;
        *result = newBlock(memoryType, blockSizeFor(memoryType), false, pool.get(), &block);
        if (*result != VK_SUCCESS) {
            while (!pool->blocks.empty()) {
                destroyBlock(pool->blocks.back());
            }
            return nullptr;
        }
    }
    pools.push_back(std::move(pool));
    return pools.back().get();
}

void MemoryAllocator::destroyPool(MemoryPoolState* pool) {
    if (pool == nullptr) {
        return;
    }
    std::lock_guard lock(mutex);
    while (!pool->blocks.empty()) {
        destroyBlock(pool->blocks.back());
    }
    std::erase_if(pools, [pool](const std::unique_ptr<MemoryPoolState>& p) { return p.get() == pool; });
}

size_t MemoryAllocator::blockCount() const {
    std::lock_guard lock(mutex);
    return blocks.size();
}

} // namespace keel
