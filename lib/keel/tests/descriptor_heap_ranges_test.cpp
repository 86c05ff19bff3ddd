#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "keel/descriptor_heap_ranges.hpp"

namespace keel {
namespace {

constexpr uint32_t Invalid = DescriptorHeapRanges::InvalidSlot;
const DescriptorHeapHandles heap{0x1000, 0x2000, 32};

TEST(DescriptorHeapRanges, WholeHeapThenNothing) {
    DescriptorHeapRanges ranges(64, &heap);
    EXPECT_EQ(ranges.allocate(64), 0u);
    EXPECT_EQ(ranges.allocate(1), Invalid);
    EXPECT_EQ(ranges.getFreeCount(), 0u);
}

TEST(DescriptorHeapRanges, BestFitPrefersShortestThenEarliestRecorded) {
    DescriptorHeapRanges ranges(16, &heap);
    EXPECT_EQ(ranges.allocate(4), 0u);
    EXPECT_EQ(ranges.allocate(4), 4u);
    EXPECT_EQ(ranges.allocate(4), 8u);
    ranges.free(4, 4);  // free runs of 4 at 12 (recorded first) and at 4
    EXPECT_EQ(ranges.getFreeRangeCount(), 2u);
    EXPECT_EQ(ranges.allocate(2), 12u);
    EXPECT_EQ(ranges.allocate(2), 14u);  // now the shortest run
    EXPECT_EQ(ranges.allocate(4), 4u);
    EXPECT_EQ(ranges.getFreeCount(), 0u);
}

TEST(DescriptorHeapRanges, ReleasesMergeIntoOneRange) {
    DescriptorHeapRanges ranges(16, &heap);
    ranges.allocate(4);
    ranges.allocate(4);
    ranges.allocate(4);
    ranges.free(0, 4);
    ranges.free(8, 4);  // merges with the free run at 12
    EXPECT_EQ(ranges.getFreeRangeCount(), 2u);
    ranges.free(4, 4);  // merges both neighbours
    EXPECT_EQ(ranges.getFreeRangeCount(), 1u);
    EXPECT_EQ(ranges.getFreeCount(), 16u);
    EXPECT_EQ(ranges.allocate(16), 0u);
}

TEST(DescriptorHeapRanges, FragmentationFailsEvenWithEnoughFreeSlots) {
    DescriptorHeapRanges ranges(12, &heap);
    ranges.allocate(4);
    ranges.allocate(4);
    ranges.allocate(4);
    ranges.free(0, 4);
    ranges.free(8, 4);
    EXPECT_EQ(ranges.getFreeCount(), 8u);
    EXPECT_EQ(ranges.allocate(6), Invalid);
    EXPECT_EQ(ranges.getFreeCount(), 8u);  // a failed allocation changes nothing
}

TEST(DescriptorHeapRanges, FailedHeapAllocatesNothing) {
    DescriptorHeapRanges ranges(16, nullptr);
    EXPECT_EQ(ranges.allocate(1), Invalid);
    EXPECT_EQ(ranges.getFreeCount(), 0u);
}

TEST(DescriptorHeapRanges, HandlesAreBasePlusSlotTimesIncrement) {
    DescriptorHeapRanges ranges(16, &heap);
    EXPECT_EQ(ranges.cpuHandleAt(0), 0x1000u);
    EXPECT_EQ(ranges.cpuHandleAt(3), 0x1000u + 3 * 32);
    EXPECT_EQ(ranges.gpuHandleAt(5), 0x2000u + 5 * 32);
}

TEST(DescriptorHeapRanges, ZeroLengthAndForeignReleasesAreRefused) {
    DescriptorHeapRanges ranges(16, &heap);
    EXPECT_EQ(ranges.allocate(0), Invalid);
    EXPECT_EQ(ranges.allocate(8), 0u);
    ranges.free(8, 4);   // never handed out: overlaps the free run at 8
    ranges.free(14, 4);  // runs past the heap
    ranges.free(0, 0);
    EXPECT_EQ(ranges.getFreeCount(), 8u);
    ranges.free(0, 8);
    ranges.free(0, 8);  // a second release of the same run
    EXPECT_EQ(ranges.getFreeCount(), 16u);
    EXPECT_EQ(ranges.getFreeRangeCount(), 1u);
}

// Many threads taking and returning runs must leave the heap whole again, with no slot handed
// to two owners at once.
TEST(DescriptorHeapRanges, ConcurrentUseKeepsTheHeapConsistent) {
    constexpr uint32_t capacity = 4096;
    DescriptorHeapRanges ranges(capacity, &heap);
    std::vector<std::atomic<int>> owners(capacity);
    std::atomic<bool> doubleOwned{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            std::vector<std::pair<uint32_t, uint32_t>> held;
            for (int i = 0; i < 2000; i++) {
                if (held.size() < 8 && (random() & 1)) {
                    const uint32_t count = 1 + random() % 32;
                    const uint32_t first = ranges.allocate(count);
                    if (first == Invalid) continue;
                    for (uint32_t s = first; s < first + count; s++) {
                        if (owners[s].fetch_add(1) != 0) doubleOwned = true;
                    }
                    held.push_back({first, count});
                } else if (!held.empty()) {
                    auto [first, count] = held.back();
                    held.pop_back();
                    for (uint32_t s = first; s < first + count; s++) owners[s].fetch_sub(1);
                    ranges.free(first, count);
                }
            }
            for (auto [first, count] : held) {
                for (uint32_t s = first; s < first + count; s++) owners[s].fetch_sub(1);
                ranges.free(first, count);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(doubleOwned);
    EXPECT_EQ(ranges.getFreeCount(), capacity);
    EXPECT_EQ(ranges.getFreeRangeCount(), 1u);
}

} // namespace
} // namespace keel
