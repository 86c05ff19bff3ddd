#pragma once
// GPU memory of the Vulkan back end: a small sub-allocator over a few large VkDeviceMemory
// blocks per memory type, so that thousands of resources do not exhaust the driver's
// allocation count. Large or committed requests get memory of their own.
// Thread-safe: one mutex guards every block list, and each block has its own lock for the
// binds and map/unmap of its memory, so mapping never waits on allocation in other blocks.
#include <volk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace keel {

struct MemoryBlock;
struct MemoryPoolState;

// How an allocation will be reached from the host; decides the memory type.
enum class HostAccess { None, SequentialWrite, Random };

struct MemoryRequest {
    HostAccess hostAccess = HostAccess::None;
    VkMemoryPropertyFlags required = 0;
    VkMemoryPropertyFlags preferred = 0;
    bool dedicated = false;
    MemoryPoolState* pool = nullptr;  // places the allocation in a pool's blocks
};

struct MemoryAllocation {
    MemoryBlock* block = nullptr;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    uint32_t memoryType = 0;
};

// The memory type for a request among those in typeBits: every required flag, then the fewest
// missing wishes, then the fewest flags that cost host or device speed for this use.
VkResult chooseMemoryType(const VkPhysicalDeviceMemoryProperties& properties, uint32_t typeBits,
                          const MemoryRequest& request, uint32_t* typeIndex);

class MemoryAllocator {
public:
    MemoryAllocator(VkPhysicalDevice physicalDevice, VkDevice device, bool bufferDeviceAddress);
    ~MemoryAllocator();

    const VkPhysicalDeviceMemoryProperties& memoryProperties() const { return properties; }

    VkResult findMemoryTypeIndex(uint32_t typeBits, const MemoryRequest& request, uint32_t* typeIndex) const;

    VkResult createBuffer(const VkBufferCreateInfo& info, const MemoryRequest& request, VkDeviceSize minAlignment,
                          VkBuffer* buffer, MemoryAllocation* allocation);
    void destroyBuffer(VkBuffer buffer, MemoryAllocation& allocation);
    VkResult createImage(const VkImageCreateInfo& info, const MemoryRequest& request, VkImage* image,
                         MemoryAllocation* allocation);
    void destroyImage(VkImage image, MemoryAllocation& allocation);

    VkResult map(const MemoryAllocation& allocation, void** data);
    void unmap(const MemoryAllocation& allocation);

    // Pools hold blocks of one memory type; maxBlockCount 0 means no limit.
    MemoryPoolState* createPool(uint32_t memoryType, uint32_t minBlockCount, uint32_t maxBlockCount, VkResult* result);
    void destroyPool(MemoryPoolState* pool);

    // Blocks currently alive, for tests and diagnostics.
    size_t blockCount() const;

private:
    VkResult allocate(const VkMemoryRequirements& requirements, const MemoryRequest& request,
                      MemoryAllocation* allocation);
    void release(MemoryAllocation& allocation);
    VkResult newBlock(uint32_t memoryType, VkDeviceSize size, bool dedicated, MemoryPoolState* pool,
                      MemoryBlock** block);
    void destroyBlock(MemoryBlock* block);
    VkDeviceSize blockSizeFor(uint32_t memoryType) const;

    VkDevice device;
    bool deviceAddress;
    VkPhysicalDeviceMemoryProperties properties{};
    VkDeviceSize granularity = 1;
    VkDeviceSize atomSize = 1;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<MemoryBlock>> blocks;  // shared and dedicated blocks
    std::vector<std::unique_ptr<MemoryPoolState>> pools;
};

} // namespace keel
