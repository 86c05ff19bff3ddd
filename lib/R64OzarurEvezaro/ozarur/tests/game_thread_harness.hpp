#pragma once
// Runs real game threads in a test: bodies are host lambdas behind fake entry addresses.
//
// A test starts its first game thread from the test thread (as the Game Start Thread does).
// A scenario ends with one game thread calling `park()` while every other game thread waits;
// `finish()` then destroys every thread the test made and waits for the clean-up thread to
// join them all, so each test leaves no host thread behind.
#include <chrono>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ozarur/game_memory.hpp"

namespace ozarur::testing {

// Game memory for the whole test process, reserved once.
uint8_t* test_rdram();

class GameThreadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    uint8_t* rdram = nullptr;

    static GameAddress thread_record(int i) { return 0x8010'0000u + uint32_t(i) * 0x40; }
    static GameAddress queue_record(int i) { return 0x8011'0000u + uint32_t(i) * 0x20; }
    static GameAddress queue_array(int i) { return 0x8012'0000u + uint32_t(i) * 0x100; }
    static GameAddress scratch(int i) { return 0x8013'0000u + uint32_t(i) * 4; }

    // A fake entry address that runs `body` with the thread's argument.
    uint32_t entry(std::function<void(uint32_t argument)> body);
    // Creates a thread that the harness destroys at the end.
    void create(int i, int32_t priority, std::function<void(uint32_t)> body, uint32_t argument = 0);
    // A thread the test created by other means, to be destroyed and joined at the end too.
    void adopt(GameAddress thread) { threads_.push_back(thread); }
    void make_queue(int i, int32_t capacity);

    // Appended to only by the running game thread; also checks that no two run at once.
    void log(const std::string& line);
    std::vector<std::string> log_lines;

    // Game thread -> test thread.
    void notify_test();
    void wait_for_notification();

    // The last running game thread parks here; the test thread then calls finish().
    void park();
    void finish();

private:
    std::vector<GameAddress> threads_;
    std::binary_semaphore parked_{0};
    std::binary_semaphore unpark_{0};
    std::counting_semaphore<> notified_{0};
    bool finished_ = false;
    uint64_t cleaned_before_ = 0;
};

inline constexpr auto failure_guard = std::chrono::seconds(20);

} // namespace ozarur::testing
