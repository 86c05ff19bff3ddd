// The sub-allocator behind buffers and textures: shared blocks, dedicated memory, pools and
// mapping of several allocations of one block at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "vulkan/vulkan_backend.hpp"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

using VulkanMemoryTest = test::VulkanTest;

MemoryAllocator& allocatorOf(RenderDevice& device) { return *static_cast<VulkanDevice&>(device).allocator; }

TEST_F(VulkanMemoryTest, SmallResourcesShareBlocksAndCommittedOnesDoNot) {
    MemoryAllocator& allocator = allocatorOf(device());
    const size_t before = allocator.blockCount();
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    for (int i = 0; i < 200; i++) {
        buffers.push_back(device().createBuffer({4096, RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, false}));
    }
    EXPECT_LE(allocator.blockCount(), before + 1);
    auto committed = device().createBuffer({4096, RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, true});
    EXPECT_EQ(allocator.blockCount(), before + (allocator.blockCount() > before + 1 ? 2 : 1));
    const size_t withCommitted = allocator.blockCount();
    committed.reset();
    EXPECT_EQ(allocator.blockCount(), withCommitted - 1);  // a dedicated block goes with its buffer

    // Neighbouring allocations never overlap.
    std::vector<std::pair<VkDeviceMemory, std::pair<VkDeviceSize, VkDeviceSize>>> spans;
    for (auto& buffer : buffers) {
        const MemoryAllocation& a = static_cast<VulkanBuffer*>(buffer.get())->allocation;
        spans.push_back({a.memory, {a.offset, a.offset + a.size}});
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); i++) {
        if (spans[i].first == spans[i - 1].first) {
            EXPECT_LE(spans[i - 1].second.second, spans[i].second.first);
        }
    }
}

TEST_F(VulkanMemoryTest, TwoAllocationsOfOneBlockMapAtOnce) {
    auto a = device().createBuffer({256, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false});
    auto b = device().createBuffer({256, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false});
    auto* pa = static_cast<uint8_t*>(a->map());
    auto* pb = static_cast<uint8_t*>(b->map());
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_NE(pa, pb);
    std::memset(pa, 0xAA, 256);
    std::memset(pb, 0x55, 256);
    a->unmap();
    // b stays mapped while a is unmapped, and a maps again to the same contents.
    EXPECT_EQ(pb[0], 0x55);
    pa = static_cast<uint8_t*>(a->map());
    EXPECT_EQ(pa[255], 0xAA);
    a->unmap();
    b->unmap();
}

// An upload worker maps and writes buffers while another thread creates buffers in the same
// block: binding and mapping one VkDeviceMemory must not overlap (the validation layer reports
// it), and every worker's writes must survive the other thread's binds.
TEST_F(VulkanMemoryTest, BindingNewBuffersWhileAnotherThreadMapsTheirBlock) {
    constexpr int kMapped = 16;
    constexpr uint32_t kSize = 256;
    std::vector<std::unique_ptr<RenderBuffer>> mapped;
    for (int i = 0; i < kMapped; i++) {
        mapped.push_back(device().createBuffer({kSize, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false}));
        void* data = mapped.back()->map();
        ASSERT_NE(data, nullptr);
        std::memset(data, 0, kSize);
        mapped.back()->unmap();
    }
    std::atomic<bool> creating{true};
    int mismatches = 0;
    std::thread worker([&] {
        std::vector<uint8_t> last(kMapped, 0);
        for (uint32_t round = 1; creating.load(std::memory_order_relaxed); round++) {
            const int i = int(round % kMapped);
            auto* data = static_cast<uint8_t*>(mapped[i]->map());
            if (data == nullptr) {
                mismatches++;
                continue;
            }
            if (data[0] != last[i] || data[kSize - 1] != last[i]) {
                mismatches++;
            }
            last[i] = uint8_t(round);
            std::memset(data, last[i], kSize);
            mapped[i]->unmap();
        }
    });
    std::vector<std::unique_ptr<RenderBuffer>> created;
    for (int i = 0; i < 2000; i++) {
        created.push_back(device().createBuffer({kSize, RenderHeapType::UPLOAD, RenderBufferFlag::NONE, false}));
        if (created.size() == 64) {
            created.clear();  // keep reusing the same block's ranges
        }
    }
    creating = false;
    worker.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(static_cast<VulkanBuffer*>(mapped[0].get())->allocation.memory,
              static_cast<VulkanBuffer*>(mapped[kMapped - 1].get())->allocation.memory);
}

TEST_F(VulkanMemoryTest, DefaultHeapBuffersDoNotMapWhereMemoryIsDeviceOnly) {
    auto buffer = device().createBuffer({256, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, false});
    auto* vulkan = static_cast<VulkanBuffer*>(buffer.get());
    const auto& properties = allocatorOf(device()).memoryProperties();
    const bool hostVisible =
        properties.memoryTypes[vulkan->allocation.memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    testing::internal::CaptureStderr();
    void* data = buffer->map();
    const std::string output = testing::internal::GetCapturedStderr();
    if (hostVisible) {
        EXPECT_NE(data, nullptr);
        buffer->unmap();
    } else {
        EXPECT_EQ(data, nullptr);
        EXPECT_NE(output.find("vmaMapMemory failed"), std::string::npos);
    }
}

TEST_F(VulkanMemoryTest, PoolsPlaceTexturesAndRespectTheirBlockLimit) {
    auto pool = device().createPool({RenderHeapType::DEFAULT, 1, 1, false, false});
    auto* vulkanPool = static_cast<VulkanPool*>(pool.get());
    ASSERT_NE(vulkanPool->pool, nullptr);
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 16;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    auto first = pool->createTexture(desc);
    auto second = pool->createTexture(desc);
    const auto& a = static_cast<VulkanTexture*>(first.get())->allocation;
    const auto& b = static_cast<VulkanTexture*>(second.get())->allocation;
    EXPECT_EQ(a.memory, b.memory);  // both in the pool's one block
    // A texture larger than the pool's only block cannot be placed.
    desc.width = desc.height = 16384;
    desc.format = RenderFormat::R32G32B32A32_FLOAT;
    testing::internal::CaptureStderr();
    auto huge = pool->createTexture(desc);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<VulkanTexture*>(huge.get())->vk, VkImage(VK_NULL_HANDLE));
    EXPECT_NE(output.find("vmaCreateImage failed with error code 0x"), std::string::npos) << output;
    huge.reset();
    first.reset();
    second.reset();
}

} // namespace
} // namespace keel

namespace keel {
namespace {

// Memory types of an ordinary discrete adapter: video memory, write-combined and cached
// system memory, and the small host-visible window into video memory.
VkPhysicalDeviceMemoryProperties discreteLayout() {
    VkPhysicalDeviceMemoryProperties p{};
    p.memoryHeapCount = 2;
    p.memoryHeaps[0] = {8ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    p.memoryHeaps[1] = {16ull << 30, 0};
    p.memoryTypeCount = 4;
    p.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    p.memoryTypes[1] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 1};
    p.memoryTypes[2] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                            VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                        1};
    p.memoryTypes[3] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                            VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                        0};
    return p;
}

// A software driver's single type that is everything at once.
VkPhysicalDeviceMemoryProperties unifiedLayout() {
    VkPhysicalDeviceMemoryProperties p{};
    p.memoryHeapCount = 1;
    p.memoryHeaps[0] = {4ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    p.memoryTypeCount = 1;
    p.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                            VK_MEMORY_PROPERTY_HOST_COHERENT_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                        0};
    return p;
}

TEST(VulkanMemoryTypes, EachHeapTypeFindsItsMemory) {
    struct Case {
        RenderHeapType heap;
        uint32_t discrete;
    };
    const Case cases[] = {{RenderHeapType::DEFAULT, 0},
                          {RenderHeapType::UPLOAD, 1},
                          {RenderHeapType::READBACK, 2},
                          {RenderHeapType::GPU_UPLOAD, 3}};
    for (const Case& c : cases) {
        VkBufferUsageFlags usage = 0;
        const MemoryRequest request = bufferMemoryRequest(c.heap, &usage);
        uint32_t type = 99;
        ASSERT_EQ(chooseMemoryType(discreteLayout(), 0xF, request, &type), VK_SUCCESS);
        EXPECT_EQ(type, c.discrete) << "heap " << uint32_t(c.heap);
        ASSERT_EQ(chooseMemoryType(unifiedLayout(), 0x1, request, &type), VK_SUCCESS);
        EXPECT_EQ(type, 0u);
    }
}

TEST(VulkanMemoryTypes, RequiredFlagsAndTypeBitsAreHonoured) {
    VkBufferUsageFlags usage = 0;
    uint32_t type = 99;
    // Upload memory when the resource excludes the plain system-memory types.
    EXPECT_EQ(chooseMemoryType(discreteLayout(), 0x9, bufferMemoryRequest(RenderHeapType::UPLOAD, &usage), &type),
              VK_SUCCESS);
    EXPECT_EQ(type, 3u);
    // No host-visible type allowed at all: an upload buffer cannot be placed.
    EXPECT_NE(chooseMemoryType(discreteLayout(), 0x1, bufferMemoryRequest(RenderHeapType::READBACK, &usage), &type),
              VK_SUCCESS);
    // Transfer usage follows the heap.
    usage = 0;
    bufferMemoryRequest(RenderHeapType::READBACK, &usage);
    EXPECT_EQ(usage, VkBufferUsageFlags(VK_BUFFER_USAGE_TRANSFER_DST_BIT));
}

} // namespace
} // namespace keel
