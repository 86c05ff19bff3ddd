#include "zarnik/game_heap.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace zarnik {
namespace {

using ozarur::GameContext;

class GameHeapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rdram = ozarur::reserve_game_memory(); }
    static void TearDownTestSuite() { ozarur::release_game_memory(rdram); }
    static uint32_t alloc(uint32_t size) {
        GameContext context{};
        ozarur::set_gpr32(context, ozarur::reg::a0, size);
        zarnik_alloc(rdram, &context);
        EXPECT_TRUE(context.gpr[ozarur::reg::v0] == int64_t(int32_t(uint32_t(context.gpr[ozarur::reg::v0]))));
        return uint32_t(context.gpr[ozarur::reg::v0]);
    }
    static void free(uint32_t address) {
        GameContext context{};
        ozarur::set_gpr32(context, ozarur::reg::a0, address);
        zarnik_free(rdram, &context);
    }
    static inline uint8_t* rdram = nullptr;
};

TEST_F(GameHeapTest, StartsAfterTheModsOnSixteenBytes) {
    ASSERT_NE(rdram, nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(init_heap(rdram, 0x81000001));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Initializing zarnik heap at offset 0x01000010 with size 0x1EFFFFF0\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(init_heap(rdram, 0x81000000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Initializing zarnik heap at offset 0x01000000 with size 0x1F000000\n");
}

TEST_F(GameHeapTest, ExportsAllocateAndFreeGameAddresses) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(init_heap(rdram, 0x81000000));
    testing::internal::GetCapturedStdout();
    uint32_t a = alloc(16);
    EXPECT_GE(a, 0x80000000u + game_heap_offset());
    EXPECT_LE(a, 0x9FFFFFF0u);
    EXPECT_EQ(a % 16, 0u);
    ozarur::game_word(rdram, a) = 0x12345678;  // usable memory
    free(a);
    EXPECT_EQ(alloc(16), a);  // the space is available again
    free(0);                  // ignored
    free(0x80000400);         // not a heap block: ignored
    EXPECT_EQ(alloc(0), 0u);
    EXPECT_EQ(alloc(0x1F000000), 0u);  // larger than the whole heap
    free(a);
}

// More than the old 496 MiB limit of the mods' memory wrapped the heap's size around.
TEST_F(GameHeapTest, RefusesWhenTheModsLeaveNoRoom) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(init_heap(rdram, 0xA0000000));
    EXPECT_FALSE(init_heap(rdram, 0xA0000010));
    EXPECT_FALSE(init_heap(rdram, 0x9FFFFFF8));
    EXPECT_FALSE(init_heap(rdram, 0x7FFFFFF0));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("no room is left for the zarnik heap"), std::string::npos);
    EXPECT_EQ(game_heap_size(), 0u);
    EXPECT_EQ(alloc(16), 0u);
}

TEST_F(GameHeapTest, ThreadsShareTheHeapSafely) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(init_heap(rdram, 0x81000000));
    testing::internal::GetCapturedStdout();
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> blocks(4);
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t, &blocks] {
            for (int i = 0; i < 2000; i++) {
                void* block = game_heap_alloc(rdram, 48);
                ASSERT_NE(block, nullptr);
                std::memset(block, t, 48);
                blocks[t].push_back(block);
                if (i % 3 == 0) {
                    game_heap_free(rdram, blocks[t].front());
                    blocks[t].erase(blocks[t].begin());
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<void*> unique;
    for (int t = 0; t < 4; t++) {
        for (void* block : blocks[t]) {
            EXPECT_TRUE(unique.insert(block).second);
            EXPECT_EQ(static_cast<uint8_t*>(block)[47], uint8_t(t));
        }
    }
}

TEST(GameHeapExportsTest, RegisteredForMods) {
    register_memory_exports();
    EXPECT_EQ(mods::lookup_base_export("zarnik_alloc"), &zarnik_alloc);
    EXPECT_EQ(mods::lookup_base_export("zarnik_free"), &zarnik_free);
}

} // namespace
} // namespace zarnik
