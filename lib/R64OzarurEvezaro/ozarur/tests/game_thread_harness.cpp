#include "game_thread_harness.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "ozarur/message_queues.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/thread_entry.hpp"
#include "ozarur/threads.hpp"

namespace ozarur::testing {

namespace {

std::mutex g_bodies_lock;
std::unordered_map<uint32_t, std::function<void(uint32_t)>> g_bodies;
uint32_t g_next_entry = 0x8000'1000u;
std::atomic<int> g_inside_log{0};

void test_entry_runner(uint8_t*, uint32_t entry, uint32_t, uint32_t argument) {
    std::function<void(uint32_t)> body;
    {
        std::lock_guard lock(g_bodies_lock);
        body = g_bodies.at(entry);
    }
    body(argument);
}

} // namespace

uint8_t* test_rdram() {
    static uint8_t* rdram = reserve_game_memory();
    return rdram;
}

void GameThreadTest::SetUp() {
    rdram = test_rdram();
    ASSERT_NE(rdram, nullptr);
    std::memset(game_pointer(rdram, 0x8010'0000u), 0, 0x10'0000);
    reset_runtime_state_for_tests();
    reset_scheduler_for_tests();
    reset_host_messages_for_tests();
    set_thread_entry_runner(test_entry_runner);
    cleaned_before_ = cleaned_thread_count();
    start_thread_cleanup();
}

void GameThreadTest::TearDown() {
    if (!finished_) {
        finish();
    }
}

uint32_t GameThreadTest::entry(std::function<void(uint32_t)> body) {
    std::lock_guard lock(g_bodies_lock);
    uint32_t address = g_next_entry;
    g_next_entry += 4;
    g_bodies[address] = std::move(body);
    return address;
}

void GameThreadTest::create(int i, int32_t priority, std::function<void(uint32_t)> body, uint32_t argument) {
    GameAddress record = thread_record(i);
    create_thread(rdram, record, i, entry(std::move(body)), argument, 0x8018'0000u + uint32_t(i) * 0x1000, priority);
    threads_.push_back(record);
}

void GameThreadTest::make_queue(int i, int32_t capacity) {
    create_mesg_queue(rdram, queue_record(i), queue_array(i), capacity);
}

void GameThreadTest::log(const std::string& line) {
    EXPECT_EQ(g_inside_log.fetch_add(1), 0) << "two game threads ran at once: " << line;
    log_lines.push_back(line);
    g_inside_log.fetch_sub(1);
}

void GameThreadTest::notify_test() { notified_.release(); }

void GameThreadTest::wait_for_notification() {
    ASSERT_TRUE(notified_.try_acquire_for(failure_guard)) << "no notification from the game threads";
}

void GameThreadTest::park() {
    parked_.release();
    unpark_.acquire();
}

void GameThreadTest::finish() {
    finished_ = true;
    bool parked = parked_.try_acquire_for(failure_guard);
    EXPECT_TRUE(parked) << "no game thread parked";
    // Every game thread now waits: the test thread may touch the records.
    for (GameAddress thread : threads_) {
        destroy_thread(rdram, thread);
    }
    unpark_.release();
    uint64_t expected = cleaned_before_ + threads_.size();
    if (parked) {
        EXPECT_TRUE(wait_threads_cleaned(expected, failure_guard)) << cleaned_thread_count() << " of " << expected;
    }
    request_exit();
    join_thread_cleanup();
    reset_runtime_state_for_tests();
    reset_scheduler_for_tests();
    reset_host_messages_for_tests();
}

} // namespace ozarur::testing
