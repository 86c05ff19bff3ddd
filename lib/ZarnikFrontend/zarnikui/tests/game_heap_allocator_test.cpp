#include "zarnikui/game_heap_allocator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace zarnikui {
namespace {

struct Region {
    explicit Region(std::size_t size) : bytes(size + 16) {}
    uint8_t* aligned() {
        auto p = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + ((16 - (p & 15)) & 15);
    }
    std::vector<uint8_t> bytes;
};

TEST(GameHeapAllocatorTest, RefusesBadRegions) {
    Region region(4096);
    EXPECT_EQ(game_heap_init(nullptr, 4096), nullptr);
    EXPECT_EQ(game_heap_init(region.aligned() + 8, 4000), nullptr);
    EXPECT_EQ(game_heap_init(region.aligned(), game_heap_min_region - 1), nullptr);
    EXPECT_NE(game_heap_init(region.aligned(), game_heap_min_region), nullptr);
}

TEST(GameHeapAllocatorTest, ZeroOversizedAndExhaustion) {
    Region region(1024);
    GameHeapAllocator* heap = game_heap_init(region.aligned(), 1024);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(game_heap_alloc_block(heap, 0), nullptr);
    EXPECT_EQ(game_heap_alloc_block(heap, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(game_heap_alloc_block(heap, 0xFFFFFFF1u), nullptr);
    std::size_t largest = game_heap_largest_free(heap);
    void* all = game_heap_alloc_block(heap, uint32_t(largest));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(game_heap_alloc_block(heap, 1), nullptr);
    game_heap_free_block(heap, all);
    EXPECT_EQ(game_heap_largest_free(heap), largest);
}

TEST(GameHeapAllocatorTest, IgnoresForeignAndDoubleFrees) {
    Region region(4096);
    GameHeapAllocator* heap = game_heap_init(region.aligned(), 4096);
    auto* a = static_cast<uint8_t*>(game_heap_alloc_block(heap, 100));
    auto* b = static_cast<uint8_t*>(game_heap_alloc_block(heap, 100));
    std::size_t free_before = game_heap_free_bytes(heap);
    game_heap_free_block(heap, nullptr);
    game_heap_free_block(heap, a + 16);          // inside a block
    game_heap_free_block(heap, region.aligned()); // the bookkeeping
    EXPECT_EQ(game_heap_free_bytes(heap), free_before);
    game_heap_free_block(heap, a);
    std::size_t after_one = game_heap_free_bytes(heap);
    game_heap_free_block(heap, a);
    EXPECT_EQ(game_heap_free_bytes(heap), after_one);
    game_heap_free_block(heap, b);
}

// Random allocations and frees against a model: blocks are aligned, inside the region, never
// overlap, keep their contents, and freeing everything gives back one block of the whole size.
TEST(GameHeapAllocatorTest, RandomWorkloadKeepsBlocksApartAndMerges) {
    constexpr std::size_t size = 1 << 20;
    Region region(size);
    uint8_t* base = region.aligned();
    GameHeapAllocator* heap = game_heap_init(base, size);
    std::size_t whole = game_heap_largest_free(heap);
    std::mt19937 random(1234);
    std::map<uint8_t*, uint32_t> live;
    for (int step = 0; step < 20000; step++) {
        if (live.empty() || random() % 3 != 0) {
            uint32_t want = 1 + random() % (random() % 8 == 0 ? 20000 : 200);
            auto* block = static_cast<uint8_t*>(game_heap_alloc_block(heap, want));
            if (block == nullptr) {
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) & 15, 0u);
            ASSERT_GE(block, base);
            ASSERT_LE(block + want, base + size);
            auto next = live.lower_bound(block);
            if (next != live.end()) {
                ASSERT_LE(block + want, next->first);
            }
            if (next != live.begin()) {
                auto prev = std::prev(next);
                ASSERT_LE(prev->first + prev->second, block);
            }
            std::memset(block, int(want & 0xFF), want);
            live[block] = want;
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            for (uint32_t i = 0; i < it->second; i++) {
                ASSERT_EQ(it->first[i], uint8_t(it->second & 0xFF));
            }
            game_heap_free_block(heap, it->first);
            live.erase(it);
        }
    }
    for (auto& [block, want] : live) {
        game_heap_free_block(heap, block);
    }
    EXPECT_EQ(game_heap_largest_free(heap), whole);
}

} // namespace
} // namespace zarnikui
