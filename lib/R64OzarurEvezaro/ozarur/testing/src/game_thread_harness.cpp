#include "ozarur/testing/game_thread_harness.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "ozarur/message_queues.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/threads.hpp"

namespace ozarur::testing {

namespace {

// The runner is a plain function, so the host bodies and the fallback live here; one harness
// runs at a time.
std::mutex g_bodies_lock;
std::unordered_map<uint32_t, std::function<void(uint32_t)>> g_bodies;
ThreadEntryRunner* g_fallback = nullptr;
std::atomic<int> g_inside_log{0};

void test_entry_runner(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument) {
    std::function<void(uint32_t)> body;
    ThreadEntryRunner* fallback = nullptr;
    {
        std::lock_guard lock(g_bodies_lock);
        auto it = g_bodies.find(entry);
        if (it != g_bodies.end()) {
            body = it->second;
        }
        fallback = g_fallback;
    }
    if (body) {
        body(argument);
    } else if (fallback != nullptr) {
        fallback(rdram, entry, stack_pointer, argument);
    } else {
        throw std::out_of_range("no body for a test thread's entry");
    }
}

} // namespace

uint8_t* test_rdram() {
    static uint8_t* rdram = reserve_game_memory();
    return rdram;
}

GameThreads::GameThreads(uint8_t* rdram, GameThreadLayout layout)
    : rdram_(rdram), layout_(layout), next_entry_(layout.fake_entries) {}

GameThreads::~GameThreads() {
    std::lock_guard lock(g_bodies_lock);
    for (uint32_t entry : entries_) {
        g_bodies.erase(entry);
    }
}

void GameThreads::start(ThreadEntryRunner* fallback) {
    started_ = true;
    std::memset(game_pointer(rdram_, layout_.threads), 0, layout_.cleared_size);
    reset_runtime_state_for_tests();
    reset_scheduler_for_tests();
    reset_host_messages_for_tests();
    {
        std::lock_guard lock(g_bodies_lock);
        g_fallback = fallback;
    }
    set_thread_entry_runner(test_entry_runner);
    cleaned_before_ = cleaned_thread_count();
    start_thread_cleanup();
}

uint32_t GameThreads::entry(std::function<void(uint32_t)> body) {
    std::lock_guard lock(g_bodies_lock);
    uint32_t address = next_entry_;
    next_entry_ += 4;
    g_bodies[address] = std::move(body);
    entries_.push_back(address);
    return address;
}

void GameThreads::create(int i, int32_t priority, std::function<void(uint32_t)> body, uint32_t argument) {
    GameAddress record = thread_record(i);
    create_thread(rdram_, record, i, entry(std::move(body)), argument, stack_top(i), priority);
    threads_.push_back(record);
}

void GameThreads::make_queue(int i, int32_t capacity) {
    create_mesg_queue(rdram_, queue_record(i), queue_array(i), capacity);
}

void GameThreads::log(const std::string& line) {
    EXPECT_EQ(g_inside_log.fetch_add(1), 0) << "two game threads ran at once: " << line;
    log_lines.push_back(line);
    g_inside_log.fetch_sub(1);
}

void GameThreads::notify_test() { notified_.release(); }

void GameThreads::wait_for_notification() {
    ASSERT_TRUE(notified_.try_acquire_for(failure_guard)) << "no notification from the game threads";
}

void GameThreads::park() {
    parked_.release();
    unpark_.acquire();
}

void GameThreads::finish() {
    if (finished_ || !started_) {
        return;
    }
    finished_ = true;
    bool parked = parked_.try_acquire_for(failure_guard);
    EXPECT_TRUE(parked) << "no game thread parked";
    // Every game thread now waits: the test thread may touch the records.
    for (GameAddress thread : threads_) {
        destroy_thread(rdram_, thread);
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
    std::lock_guard lock(g_bodies_lock);
    g_fallback = nullptr;
}

void GameThreadTest::SetUp() {
    rdram = test_rdram();
    ASSERT_NE(rdram, nullptr);
    threads_.start();
}

void GameThreadTest::TearDown() { threads_.finish(); }

} // namespace ozarur::testing
