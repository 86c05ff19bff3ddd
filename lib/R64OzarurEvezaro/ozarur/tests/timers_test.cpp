#include "ozarur/timers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"

namespace ozarur {
namespace {

TEST(ClockTest, CountFromTime) {
    EXPECT_EQ(ns_to_count(1'000'000'000), 46'875'000u);
    EXPECT_EQ(ns_to_count(1'000), 46u);
    EXPECT_EQ(ns_to_count(2'000), 93u);
    EXPECT_EQ(ns_to_count(999), 0u);
}

TEST(ClockTest, VIDrivenClockContinuesWithoutAJump) {
    reset_clock_for_tests();
    uint64_t before = current_time_ns();
    enable_turbo_time();
    uint64_t after = current_time_ns();
    EXPECT_GE(after + 1000, before);  // microsecond resolution from here on
    EXPECT_LT(after, before + 1'000'000'000);
    set_virtual_time_us(10 * 1'000'000 / 60);
    EXPECT_EQ(current_time_ns(), 166'666'000u);
    EXPECT_EQ(get_time(), ns_to_count(166'666'000));
    enable_turbo_time();  // already on: no change
    EXPECT_EQ(current_time_ns(), 166'666'000u);
    reset_clock_for_tests();
    EXPECT_FALSE(is_turbo_time());
}

// The idle loop releases the VI Thread on every idle pass; a step is taken one at a time, so a
// second release while the first step's interrupt is not posted yet adds no second interrupt.
TEST(ClockTest, TheVIThreadTakesOneStepAtATime) {
    reset_clock_for_tests();
    uint64_t start = vi_steps_released();
    release_vi_thread();
    release_vi_thread();
    EXPECT_EQ(vi_steps_released(), start + 1);
    wait_vi_step(std::chrono::milliseconds(0));  // the VI Thread takes it
    release_vi_thread();                         // its interrupt is not posted yet
    EXPECT_EQ(vi_steps_released(), start + 1);
    finish_vi_step();
    release_vi_thread();
    EXPECT_EQ(vi_steps_released(), start + 2);
    reset_clock_for_tests();
}

// The idle loop looks for messages only once the step it released has posted all of its own:
// a look in between would step again, or be refused and wait for the step limit.
TEST(ClockTest, TheIdleLoopWaitsForTheStepItReleased) {
    reset_clock_for_tests();
    set_vi_step_limit(std::chrono::seconds(60));
    std::atomic<bool> posted{false};
    release_vi_thread();
    std::thread vi([&] {
        wait_vi_step(vi_step_limit());
        posted = true;
        finish_vi_step();
    });
    settle_vi_step();
    EXPECT_TRUE(posted);
    vi.join();
    uint64_t taken = vi_steps_released();
    release_vi_thread();  // the step is over: the next one goes through
    EXPECT_EQ(vi_steps_released(), taken + 1);
    reset_clock_for_tests();
}

constexpr GameAddress queue = 0x8017'0000u;
constexpr GameAddress timer_a = 0x8017'1000u;
constexpr GameAddress timer_b = 0x8017'1040u;
constexpr uint64_t one_ms = 46'875;

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testing::test_rdram();
        reset_clock_for_tests();
        reset_host_messages_for_tests();
        create_mesg_queue(rdram, queue, queue + 0x100, 16);
    }
    void TearDown() override {
        stop_timer_thread();
        reset_clock_for_tests();
        reset_host_messages_for_tests();
    }
    // Waits for `count` expiries (as a game thread would receive them).
    std::vector<uint32_t> expiries(int count) {
        for (int i = 0; i < count; i++) {
            EXPECT_TRUE(deliver_host_message_timed(rdram, 20000));
        }
        std::vector<uint32_t> out;
        while (mesg_queue_recv(rdram, queue, queue + 0x80, false)) {
            out.push_back(game_word(rdram, queue + 0x80));
        }
        return out;
    }
    uint8_t* rdram = nullptr;
};

TEST_F(TimersTest, ArmingWritesTheRecord) {
    enable_turbo_time();
    set_virtual_time_us(1000);
    EXPECT_EQ(set_timer(rdram, timer_a, 0, 5 * one_ms, queue, 0x55), 0);
    uint64_t interval, deadline;
    std::memcpy(&interval, game_pointer(rdram, timer_a + timer_record::interval), 8);
    std::memcpy(&deadline, game_pointer(rdram, timer_a + timer_record::deadline), 8);
    EXPECT_EQ(interval, 5 * one_ms);
    EXPECT_EQ(deadline, 6 * one_ms);  // countdown 0: one interval from now
    EXPECT_EQ(game_word(rdram, timer_a + timer_record::queue), queue);
    EXPECT_EQ(game_word(rdram, timer_a + timer_record::message), 0x55u);
}

TEST_F(TimersTest, EqualDeadlinesFireLowerAddressFirst) {
    enable_turbo_time();
    set_virtual_time_us(1000);
    set_timer(rdram, timer_b, one_ms, 0, queue, 0xB);
    set_timer(rdram, timer_a, one_ms, 0, queue, 0xA);
    set_virtual_time_us(5000);
    start_timer_thread();
    EXPECT_EQ(expiries(2), (std::vector<uint32_t>{0xA, 0xB}));
}

TEST_F(TimersTest, PeriodicTimerRearmsFromItsExpiry) {
    enable_turbo_time();
    set_virtual_time_us(0);
    start_timer_thread();
    set_timer(rdram, timer_a, 0, one_ms, queue, 7);
    for (uint64_t ms = 1; ms <= 3; ms++) {
        set_virtual_time_us(ms * 1000);
        EXPECT_EQ(expiries(1), std::vector<uint32_t>{7}) << ms;
    }
}

TEST_F(TimersTest, RearmingAnArmedTimerReplacesIt) {
    enable_turbo_time();
    set_virtual_time_us(0);
    set_timer(rdram, timer_a, 100 * one_ms, 0, queue, 1);
    set_timer(rdram, timer_a, 2 * one_ms, 0, queue, 2);
    start_timer_thread();
    set_virtual_time_us(200'000);  // past both deadlines
    EXPECT_EQ(expiries(1), std::vector<uint32_t>{2});
    EXPECT_FALSE(deliver_host_message_timed(rdram, 30));  // the old arming is gone
}

TEST_F(TimersTest, RealClockTimerFires) {
    start_timer_thread();
    set_timer(rdram, timer_a, one_ms, 0, queue, 9);
    EXPECT_EQ(expiries(1), std::vector<uint32_t>{9});
}

} // namespace
} // namespace ozarur
