#include "ozarur/message_queues.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "ozarur/testing/game_thread_harness.hpp"

namespace ozarur {
namespace {

constexpr GameAddress queue = 0x8015'0000u;
constexpr GameAddress array = 0x8015'0100u;
constexpr GameAddress out = 0x8015'0200u;

// The test thread runs no game thread, so it reaches the queue operations directly and
// delivers host messages itself; no thread is ever blocked here.
class MesgQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testing::test_rdram();
        std::memset(game_pointer(rdram, queue), 0, 0x400);
        reset_host_messages_for_tests();
    }
    void TearDown() override { reset_host_messages_for_tests(); }
    int32_t field(uint32_t offset) { return int32_t(game_word(rdram, queue + offset)); }
    uint32_t slot(int i) { return game_word(rdram, array + uint32_t(i) * 4); }
    uint32_t take() {
        EXPECT_TRUE(mesg_queue_recv(rdram, queue, out, false));
        return game_word(rdram, out);
    }
    uint8_t* rdram = nullptr;
};

TEST_F(MesgQueueTest, RingSlotsForSendAndJam) {
    create_mesg_queue(rdram, queue, array, 3);
    game_word(rdram, queue + mesg_queue_record::first) = 2;
    game_word(rdram, queue + mesg_queue_record::valid) = 1;
    game_word(rdram, array + 8) = 0xAA;

    ASSERT_TRUE(mesg_queue_send(rdram, queue, 0xBB, false, false));
    EXPECT_EQ(slot(0), 0xBBu);
    EXPECT_EQ(field(mesg_queue_record::valid), 2);

    game_word(rdram, queue + mesg_queue_record::valid) = 1;
    ASSERT_TRUE(mesg_queue_send(rdram, queue, 0xCC, true, false));
    EXPECT_EQ(field(mesg_queue_record::first), 1);
    EXPECT_EQ(slot(1), 0xCCu);
    EXPECT_EQ(take(), 0xCCu);
    EXPECT_EQ(take(), 0xAAu);
}

TEST_F(MesgQueueTest, FullAndEmptyWithoutBlockingChangeNothing) {
    create_mesg_queue(rdram, queue, array, 2);
    EXPECT_FALSE(mesg_queue_recv(rdram, queue, out, false));
    EXPECT_TRUE(mesg_queue_send(rdram, queue, 1, false, false));
    EXPECT_TRUE(mesg_queue_send(rdram, queue, 2, false, false));
    EXPECT_FALSE(mesg_queue_send(rdram, queue, 3, false, false));
    EXPECT_FALSE(mesg_queue_send(rdram, queue, 3, true, false));
    EXPECT_EQ(field(mesg_queue_record::valid), 2);
    EXPECT_EQ(field(mesg_queue_record::first), 0);
    // Receiving into address 0 consumes without storing.
    game_word(rdram, out) = 0x1234;
    EXPECT_TRUE(mesg_queue_recv(rdram, queue, 0, false));
    EXPECT_EQ(game_word(rdram, out), 0x1234u);
    EXPECT_EQ(take(), 2u);

    // A capacity of 0 is full and empty at once, and never divides by it.
    create_mesg_queue(rdram, queue, array, 0);
    EXPECT_FALSE(mesg_queue_send(rdram, queue, 1, false, false));
    EXPECT_FALSE(mesg_queue_recv(rdram, queue, out, false));
}

TEST_F(MesgQueueTest, HostMessagesRequeueOrDrop) {
    create_mesg_queue(rdram, queue, array, 2);
    ASSERT_TRUE(mesg_queue_send(rdram, queue, 1, false, false));
    // A host thread's send reports success even though only one slot is free.
    EXPECT_EQ(send_message(rdram, queue, 10, mesg_block), 0);
    EXPECT_EQ(send_message(rdram, queue, 11, 0), 0);
    post_host_message(queue, 20, false, false);
    post_host_message(queue, 21, false, true);
    EXPECT_TRUE(host_messages_pending());

    drain_host_messages(rdram);  // 10 fits; 11 and 20 are dropped; 21 is held back
    EXPECT_EQ(field(mesg_queue_record::valid), 2);
    EXPECT_EQ(take(), 1u);
    EXPECT_EQ(take(), 10u);
    EXPECT_TRUE(host_messages_pending());
    drain_host_messages(rdram);
    EXPECT_EQ(take(), 21u);
    EXPECT_FALSE(host_messages_pending());

    post_host_message(0, 1, false, true);  // names no queue: dropped, not delivered to address 0
    drain_host_messages(rdram);
    EXPECT_FALSE(host_messages_pending());

    post_host_message(queue, 30, false, false);
    post_host_message(queue, 31, true, false);
    EXPECT_TRUE(deliver_host_message_timed(rdram, 1000));
    deliver_host_message(rdram);
    EXPECT_FALSE(deliver_host_message_timed(rdram, 1));
    EXPECT_EQ(take(), 31u);  // jammed in front
    EXPECT_EQ(take(), 30u);
}

} // namespace
} // namespace ozarur
