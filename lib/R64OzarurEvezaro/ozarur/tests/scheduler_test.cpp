// Real game threads contending through message queues: one at a time, in the order that the
// scheduling rules give.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/thread_entry.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {
namespace {

using Lines = std::vector<std::string>;

class SchedulerTest : public testing::GameThreadTest {
protected:
    uint32_t receive(int queue) {
        EXPECT_EQ(recv_message(rdram, queue_record(queue), scratch(0), mesg_block), 0);
        return game_word(rdram, scratch(0));
    }
};

enum : int { kMain = 1, kIdle = 2, kA = 3, kB = 4, kC = 5, kHigh = 6 };
enum : int { kWork = 0, kHighQueue = 1, kReply = 2 };

TEST_F(SchedulerTest, MixedPrioritiesContendThroughQueues) {
    make_queue(kWork, 4);
    make_queue(kHighQueue, 4);
    make_queue(kReply, 4);
    auto worker = [this](const char* name) {
        return [this, name](uint32_t) {
            log(std::string(name) + " start");
            uint32_t m = receive(kWork);
            log(std::string(name) + " got " + std::to_string(m));
            if (std::string(name) == "A") {
                send_message(rdram, queue_record(kHighQueue), 200, mesg_block);
                log("A done");
            }
            if (std::string(name) == "B") {
                notify_test();
            }
        };
    };
    auto main_body = [&, this](uint32_t) {
        log("M start");
        create(kIdle, 0, [this](uint32_t) {
            notify_test();
            idle_loop(rdram);
        });
        create(kA, 5, worker("A"));
        create(kB, 5, worker("B"));
        create(kC, 5, worker("C"));
        create(kHigh, 20, [this](uint32_t) {
            log("H start");
            for (;;) {
                log("H got " + std::to_string(receive(kHighQueue)));
            }
        });
        for (int t : {kIdle, kA, kB, kC}) {
            start_thread(rdram, thread_record(t));
        }
        start_thread(rdram, thread_record(kHigh));
        log("M after H");
        log("M got " + std::to_string(receive(kReply)));
        for (uint32_t m : {100u, 101u, 102u}) {
            EXPECT_EQ(send_message(rdram, queue_record(kWork), m, 0), 0);
        }
        set_thread_priority(rdram, thread_record(kA), 15);
        log("M resumed");
        log("M got " + std::to_string(receive(kReply)));
        park();
    };
    create(kMain, 10, main_body);
    start_thread(rdram, thread_record(kMain));

    wait_for_notification();  // the idle thread runs: everyone else waits
    send_message(rdram, queue_record(kReply), 1, mesg_block);
    wait_for_notification();  // B has its message
    send_message(rdram, queue_record(kReply), 2, mesg_block);
    finish();

    EXPECT_EQ(log_lines, (Lines{"M start", "H start", "M after H", "C start", "B start", "A start", "M got 1",
                                "A got 100", "H got 200", "A done", "M resumed", "C got 101", "B got 102",
                                "M got 2"}));
}

TEST_F(SchedulerTest, DestroyStopAndEndedThreads) {
    enum : int { kMainThread = 1, kWaiter = 2, kNeverStarted = 3, kSelfDestroy = 4, kReturns = 5 };
    make_queue(0, 2);
    auto context_of = [this](int t) { return game_dword(rdram, thread_record(t) + thread_record::context); };
    create(kMainThread, 10, [&, this](uint32_t) {
        create(kWaiter, 5, [this](uint32_t) {
            log("W waits");
            receive(0);
            log("W unreachable");
        });
        create(kNeverStarted, 30, [this](uint32_t) { log("N unreachable"); });
        create(kSelfDestroy, 15, [this](uint32_t) {
            log("S");
            destroy_thread(rdram, 0);
            log("S unreachable");
        });
        create(kReturns, 15, [this](uint32_t) { log("R"); });

        start_thread(rdram, thread_record(kWaiter));  // lower: no switch
        set_thread_priority(rdram, thread_record(kMainThread), 1);  // now lower than W: gives way
        log("M back");
        EXPECT_EQ(game_word(rdram, queue_record(0) + mesg_queue_record::receivers), thread_record(kWaiter));

        destroy_thread(rdram, thread_record(kWaiter));
        EXPECT_EQ(game_word(rdram, queue_record(0) + mesg_queue_record::receivers), 0u);
        EXPECT_EQ(context_of(kWaiter), 0u);
        destroy_thread(rdram, thread_record(kNeverStarted));
        EXPECT_EQ(context_of(kNeverStarted), 0u);
        destroy_thread(rdram, thread_record(kNeverStarted));  // already ended: nothing

        start_thread(rdram, thread_record(kSelfDestroy));
        log("M after S");
        EXPECT_EQ(context_of(kSelfDestroy), 0u);
        start_thread(rdram, thread_record(kReturns));
        log("M after R");
        EXPECT_EQ(context_of(kReturns), 0u);
        park();
    });
    start_thread(rdram, thread_record(kMainThread));
    finish();
    EXPECT_EQ(log_lines, (Lines{"W waits", "M back", "S", "M after S", "R", "M after R"}));
}

TEST_F(SchedulerTest, EqualPrioritiesAndWaitersTakingNewPriorities) {
    enum : int { kMainThread = 1, kEqual = 2, kLow = 3, kLower = 4, kIdleThread = 5 };
    make_queue(0, 4);
    make_queue(1, 4);
    create(kMainThread, 10, [&, this](uint32_t) {
        create(kIdleThread, 0, [this](uint32_t) {
            notify_test();
            idle_loop(rdram);
        });
        create(kEqual, 10, [this](uint32_t) { log("E"); });
        create(kLow, 4, [this](uint32_t) {
            log("X waits");
            log("X got " + std::to_string(receive(0)));
        });
        create(kLower, 3, [this](uint32_t) {
            log("Y waits");
            log("Y got " + std::to_string(receive(0)));
        });
        start_thread(rdram, thread_record(kIdleThread));
        start_thread(rdram, thread_record(kEqual));
        log("M kept running");
        set_thread_priority(rdram, thread_record(kMainThread), 10);  // same value: no reschedule
        start_thread(rdram, thread_record(kLow));
        start_thread(rdram, thread_record(kLower));
        EXPECT_EQ(get_thread_priority(rdram, 0), 10);
        receive(1);  // blocks: E, then X and Y run and wait in queue 0, then the idle thread
        log("M woke");
        EXPECT_EQ(game_word(rdram, queue_record(0) + mesg_queue_record::receivers), thread_record(kLow));
        // Raising Y above X moves it ahead in the receivers list.
        set_thread_priority(rdram, thread_record(kLower), 6);
        EXPECT_EQ(game_word(rdram, queue_record(0) + mesg_queue_record::receivers), thread_record(kLower));
        send_message(rdram, queue_record(0), 7, mesg_block);  // Y runnable, lower: no switch
        log("M sent");
        set_thread_priority(rdram, 0, 5);  // now below Y: gives way at once
        log("M at 5");
        park();
    });
    start_thread(rdram, thread_record(kMainThread));
    wait_for_notification();
    send_message(rdram, queue_record(1), 1, mesg_block);  // a host message wakes M from the idle loop
    finish();
    EXPECT_EQ(log_lines, (Lines{"M kept running", "E", "X waits", "Y waits", "M woke", "M sent", "Y got 7",
                                "M at 5"}));
}

TEST_F(SchedulerTest, MessageForAFullQueueWaitsUntilThereIsRoom) {
    enum : int { kMainThread = 1, kIdleThread = 2, kWaiter = 3 };
    enum : int { kFull = 0, kWake = 1, kDone = 2 };
    make_queue(kFull, 1);
    make_queue(kWake, 1);
    make_queue(kDone, 1);
    create(kMainThread, 10, [&, this](uint32_t) {
        create(kIdleThread, 0, [this](uint32_t) {
            notify_test();
            idle_loop(rdram);
        });
        create(kWaiter, 5, [this](uint32_t) {
            log("W woke " + std::to_string(receive(kWake)));
            log("W got " + std::to_string(receive(kFull)));
            log("W got " + std::to_string(receive(kFull)));
            send_message(rdram, queue_record(kDone), 0, mesg_block);
        });
        send_message(rdram, queue_record(kFull), 1, mesg_block);  // now full
        start_thread(rdram, thread_record(kIdleThread));
        start_thread(rdram, thread_record(kWaiter));
        receive(kDone);
        log("M done");
        park();
    });
    start_thread(rdram, thread_record(kMainThread));
    wait_for_notification();
    post_host_message(queue_record(kFull), 2, false, true);  // no room yet: kept for later
    post_host_message(queue_record(kWake), 9, false, false);
    finish();
    EXPECT_EQ(log_lines, (Lines{"W woke 9", "W got 1", "W got 2", "M done"}));
}

TEST(SchedulerDeathTest, LastThreadEndingIsFatal) {
    EXPECT_EXIT(
        {
            uint8_t* rdram = testing::test_rdram();
            reset_scheduler_for_tests();
            set_thread_entry_runner(+[](uint8_t*, uint32_t, uint32_t, uint32_t) {});
            create_thread(rdram, 0x8010'0000u, 1, 0x8000'1000u, 0, 0x8018'0000u, 5);
            start_thread(rdram, 0x8010'0000u);
            std::this_thread::sleep_for(std::chrono::seconds(60));  // the game thread ends the process
        },
        ::testing::ExitedWithCode(1), "No threads left to run!");
}

} // namespace
} // namespace ozarur
