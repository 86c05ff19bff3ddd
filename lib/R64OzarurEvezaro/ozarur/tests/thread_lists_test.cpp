#include "ozarur/threads.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"

namespace ozarur {
namespace {

using testing::test_rdram;

constexpr GameAddress head = 0x8014'0000u;

GameAddress record(int i) { return 0x8014'0100u + uint32_t(i) * 0x40; }

std::vector<GameAddress> members(uint8_t* rdram, uint32_t list) {
    std::vector<GameAddress> out;
    for (GameAddress t = thread_queue_peek(rdram, list); t != 0; t = game_word(rdram, t + thread_record::next)) {
        out.push_back(t);
    }
    return out;
}

class ThreadListTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = test_rdram();
        game_word(rdram, head) = 0;
        reset_scheduler_for_tests();
    }
    void add(int i, int32_t priority, uint32_t list = head) {
        game_word(rdram, record(i) + thread_record::priority) = uint32_t(priority);
        thread_queue_insert(rdram, list, record(i));
    }
    uint8_t* rdram = nullptr;
};

TEST_F(ThreadListTest, EqualPrioritiesRunLastInFirstOut) {
    add(0, 5);
    add(1, 5);
    add(2, 5);
    EXPECT_EQ(members(rdram, head), (std::vector{record(2), record(1), record(0)}));
    EXPECT_EQ(game_word(rdram, record(1) + thread_record::list), head);
}

TEST_F(ThreadListTest, InsertGoesInFrontOfTheFirstLowerOrEqual) {
    add(0, 10);
    add(1, 5);
    add(2, 1);
    add(3, 5);
    EXPECT_EQ(members(rdram, head), (std::vector{record(0), record(3), record(1), record(2)}));
    add(4, 0);
    add(5, 11);
    EXPECT_EQ(members(rdram, head).front(), record(5));
    EXPECT_EQ(members(rdram, head).back(), record(4));
}

TEST_F(ThreadListTest, PopAndRemoveUnlink) {
    add(0, 3);
    add(1, 2);
    add(2, 1);
    EXPECT_TRUE(thread_queue_remove(rdram, head, record(1)));
    EXPECT_FALSE(thread_queue_remove(rdram, head, record(1)));
    EXPECT_FALSE(thread_queue_remove(rdram, 0, record(0)));
    EXPECT_EQ(members(rdram, head), (std::vector{record(0), record(2)}));
    EXPECT_EQ(thread_queue_pop(rdram, head), record(0));
    EXPECT_EQ(game_word(rdram, record(0) + thread_record::list), 0u);
    EXPECT_EQ(thread_queue_pop(rdram, head), record(2));
    EXPECT_TRUE(thread_queue_empty(rdram, head));
    EXPECT_EQ(thread_queue_pop(rdram, head), 0u);
}

TEST_F(ThreadListTest, RunQueueHeadIsHostSide) {
    add(0, 7, run_queue_id);
    EXPECT_EQ(game_word(rdram, record(0) + thread_record::list), run_queue_id);
    EXPECT_EQ(thread_queue_peek(rdram, run_queue_id), record(0));
    EXPECT_EQ(game_word(rdram, head), 0u);
    reset_scheduler_for_tests();
    EXPECT_TRUE(thread_queue_empty(rdram, run_queue_id));
}

TEST(HostThreadTest, NamesAndPriorityLevels) {
    uint8_t* rdram = test_rdram();
    game_word(rdram, record(0) + thread_record::id) = 6;
    EXPECT_EQ(game_thread_name(rdram, record(0)), "Game Thread 6");
    EXPECT_NO_THROW(set_host_thread_priority(4));
    EXPECT_THROW(set_host_thread_priority(5), std::runtime_error);
}

} // namespace
} // namespace ozarur
